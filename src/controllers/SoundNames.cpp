/*
 * Lists the sound names in order, so a name's position is its sound number, matching the indexes
 * of the melody table. soundNumberFromText maps a chooser's text back to a number.
 */
#include "controllers/SoundNames.h"

namespace vesk {

QStringList soundNames() {
    // A new list is built on every call.
    return {
        QStringLiteral("Není"),
        QStringLiteral("Obsazeno"),
        QStringLiteral("Oznamovací tón"),
        QStringLiteral("Selhalo"),
        QStringLiteral("OK"),
        QStringLiteral("Pípnutí"),
        QStringLiteral("Konec hovoru"),
        QStringLiteral("Zámek"),
        QStringLiteral("Informace o vstupu"),
        QStringLiteral("Konfigurace"),
        QStringLiteral("Ano"),
        QStringLiteral("Ne"),
        QStringLiteral("Alarm"),
        QStringLiteral("Alarm deaktivován"),
        QStringLiteral("Siréna"),
        QStringLiteral("Není oprávnění"),
        QStringLiteral("Master mód"),
        QStringLiteral("Chyba"),
        QStringLiteral("Potvrzení"),
        QStringLiteral("Smazání/Odstranění"),
        QStringLiteral("Test"),
        QStringLiteral("Oprávněný přístup"),
        QStringLiteral("Neoprávněný přístup"),
        QStringLiteral("Alarm aktivován"),
        QStringLiteral("Havárie"),
    };
}

std::optional<int> soundNumberFromText(const QString& text) {
    // The name must match exactly; surrounding blanks are not trimmed at this step.
    const qsizetype index = soundNames().indexOf(text);
    if (index >= 0)
        return static_cast<int>(index);
    bool ok = false;
    // Otherwise a decimal number is accepted without a range check: " 30 " gives 30, although
    // there is no sound 30.
    const int number = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace vesk
