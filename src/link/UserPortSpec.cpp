/*
 * Splits a --port value at its first '=' into a path and a description; any later '=' characters
 * stay in the description.
 */
#include "link/UserPortSpec.h"

namespace vesk {

bool ParseUserPortSpec(const QString& spec, UserPortSource::Port& port, QString& error) {
    const qsizetype eq = spec.indexOf(QLatin1Char('='));
    // The error is set for an empty path, an empty description or a missing '='; `port` is left
    // untouched then.
    if (eq <= 0 || eq == spec.size() - 1) {
        error = QStringLiteral("Volba --port čeká CESTA=POPIS, např. /dev/pts/3=Vesk configurator v2");
        return false;
    }
    port = {spec.left(eq), spec.mid(eq + 1)};
    return true;
}

} // namespace vesk
