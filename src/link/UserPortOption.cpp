/*
 * Splits a --port value at its first '=' into a path and a description, for example
 * "/dev/pts/3=a=b" into "/dev/pts/3" and "a=b".
 */
#include "link/UserPortOption.h"

namespace vesk {

bool ParseUserPortOption(const QString& setup, UserPortSource::Port& port, QString& error) {
    const qsizetype eq = setup.indexOf(QLatin1Char('='));
    // A missing '=' (index -1), an empty path (index 0) or an empty description (a trailing '=')
    // all produce the error.
    if (eq <= 0 || eq == setup.size() - 1) {
        error = QStringLiteral("Volba --port čeká CESTA=POPIS, např. /dev/pts/3=Vesk configurator v2");
        return false;
    }
    port = {setup.left(eq), setup.mid(eq + 1)};
    return true;
}

} // namespace vesk
