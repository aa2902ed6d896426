/*
 * Converts the settings page's typed values to and from an INI-style file with a single "Ardel"
 * section. iniOf writes the ID, the leading texts, every check box, then the access level over the
 * remote-access key, then the trailing texts. pageOf reads the same tables back over a copy of the
 * current page, so any key the file lacks keeps its current value. The text pair works on bytes in
 * memory and the Save/Load pair on a path. The "ID" key is written but pageOf never reads it, so
 * devId always comes from the current page.
 */
#include "controllers/ardel1/ArdelV1SettingsFile.h"

#include "base/IniFile.h"

#include <QFile>

namespace vesk {

namespace {

const QString kSection = QStringLiteral("Ardel");
const QString kRemoteAccess = QStringLiteral("Vzdaleny pristup");

// The text keys and the check-box keys, each in the order the window writes them.
struct TextKey {
    const char* key;
    QString V1SettingsInput::*member;
};
// Kept apart from the trailing texts because the boxes are written between the two groups; each
// table's order is the key order in the file.
const TextKey kLeadingTexts[] = {
    {"Cas zamku", &V1SettingsInput::lockTime},
    {"Oznamovat", &V1SettingsInput::report},
    {"Nesmazatelnych", &V1SettingsInput::undeletable},
    {"Heslo", &V1SettingsInput::password},
    {"MereniPriblizeni", &V1SettingsInput::measuringTime},
    {"Priblizeni on", &V1SettingsInput::onLevel},
    {"Priblizeni off", &V1SettingsInput::offLevel},
    {"Popis", &V1SettingsInput::description},
};
const TextKey kTrailingTexts[] = {
    {"AutoOpen", &V1SettingsInput::autoOpen},
    {"AutoOpenSound", &V1SettingsInput::autoOpenSound},
};
struct BoolKey {
    const char* key;
    bool V1SettingsInput::*member;
};
// "Vzdaleny pristup" is also kRemoteAccess: iniOf writes it here as a bool and then overwrites it
// with the level, and pageOf reads it as a bool here and then again as an integer.
const BoolKey kBoxes[] = {
    {"Oznamovat ID", &V1SettingsInput::reportId},
    {"Oznamovat jmeno", &V1SettingsInput::reportName},
    {"Kodovat", &V1SettingsInput::coded},
    {"Otevirat dvere", &V1SettingsInput::openDoor},
    {"Vzdaleny pristup", &V1SettingsInput::remoteAccess},
    {"Informace o senzoru", &V1SettingsInput::sensorInfo},
    {"Ukladat ID", &V1SettingsInput::saveId},
    {"Ukladat do pameti", &V1SettingsInput::saveExternal},
    {"Odchodové tlačítko místo iButton", &V1SettingsInput::exitInsteadOfIButton},
    {"Odchodové tlačítko místo RFID", &V1SettingsInput::exitInsteadOfRfid},
};

// Builds the whole file in memory; the save and serialize paths both start from it, so they
// produce the same keys in the same order.
IniFile iniOf(const V1SettingsInput& page) {
    IniFile ini;
    ini.writeString(kSection, QStringLiteral("ID"), page.devId);
    for (const TextKey& t : kLeadingTexts)
        ini.writeString(kSection, QString::fromUtf8(t.key), page.*t.member);
    for (const BoolKey& b : kBoxes)
        ini.writeBool(kSection, QString::fromUtf8(b.key), page.*b.member);
    // The level replaces the remote-access box's value in its place: files of this window have
    // always held the level there, and a reader takes "not 0" as the box.
    ini.writeInteger(kSection, kRemoteAccess, page.accessLevel);
    for (const TextKey& t : kTrailingTexts)
        ini.writeString(kSection, QString::fromUtf8(t.key), page.*t.member);
    return ini;
}

V1SettingsInput pageOf(const IniFile& ini, const V1SettingsInput& current) {
    // Starting from a copy keeps devId and every member with no key in the file.
    V1SettingsInput page = current;
    for (const TextKey& t : kLeadingTexts)
        page.*t.member = ini.readString(kSection, QString::fromUtf8(t.key), current.*t.member);
    for (const TextKey& t : kTrailingTexts)
        page.*t.member = ini.readString(kSection, QString::fromUtf8(t.key), current.*t.member);
    for (const BoolKey& b : kBoxes)
        page.*b.member = ini.readBool(kSection, QString::fromUtf8(b.key), current.*b.member);
    // The integer read runs only when the key exists, and it decides the box: a level of 2 ticks
    // it and stores 2, while a level of 7 ticks it but leaves the current level in place.
    if (ini.valueExists(kSection, kRemoteAccess)) {
        const int level = ini.readInteger(kSection, kRemoteAccess, current.accessLevel);
        page.remoteAccess = level != 0;
        // A level the combo box has no item for would leave it showing nothing.
        if (level >= 0 && level <= 3)
            page.accessLevel = level;
    }
    return page;
}

} // namespace

QByteArray V1SettingsFileText(const V1SettingsInput& page) {
    return iniOf(page).serialize();
}

// Keys the parsed text does not hold keep their values from `current`.
V1SettingsInput V1SettingsFromFileText(const QByteArray& text, const V1SettingsInput& current) {
    IniFile ini;
    ini.parse(text);
    return pageOf(ini, current);
}

bool SaveV1SettingsFile(const QString& path, const V1SettingsInput& page, QString* error) {
    // ownerOnly asks IniFile to create the file readable by its owner only, because the page's
    // password is stored in it.
    return iniOf(page).save(path, {.ownerOnly = true}, error);
}

bool LoadV1SettingsFile(const QString& path, V1SettingsInput& page, QString* error) {
    IniFile ini;
    // A missing file and an unreadable one give the same message, and `page` is left untouched in
    // both cases.
    if (!QFile::exists(path) || !ini.load(path)) {
        if (error)
            *error = QStringLiteral("Soubor %1 nelze načíst").arg(path);
        return false;
    }
    // The page is passed in as the current value, so keys the file lacks keep what the page
    // already held.
    page = pageOf(ini, page);
    return true;
}

} // namespace vesk
