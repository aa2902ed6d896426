#include "unitlist/UnitListFile.h"

#include "cipher/FactorySettings.h"
#include "base/IniFile.h"
#include "unitlist/IniKeys.h"
#include "base/Interaction.h"

#include <QFileInfo>

#include <set>

namespace vesk {

namespace {
constexpr int kFirstSectionId = 1;
constexpr int kLastSectionId = 255;

// The unit's own settings record, or a new one with the type's defaults when the unit has none
// yet (a unit found by a search and never read).
const TypeSettings* settingsToWrite(const TSeznamZarizeni& unit, const UnitTypeEntry& entry,
                                    std::unique_ptr<TypeSettings>& scratch) {
    if (unit.settings && unit.settings->unitType() == unit.type)
        return unit.settings.get();
    scratch = entry.newSettings();
    return scratch.get();
}
} // namespace

QString unitSectionName(int id) {
    return QStringLiteral("Zarizeni ") + QString::number(id);
}

void writeUnitSection(const TSeznamZarizeni& unit, IniFile& ini, const UnitTypeRegistry& registry) {
    const QString section = unitSectionName(unit.id);
    IniKeyWriter w(ini, section);
    w.integer(QStringLiteral("Typ"), unit.type);
    w.text(QStringLiteral("Popis"), unit.name);
    w.text(QStringLiteral("Heslo"), unit.password);
    w.table(QStringLiteral("CodeTable"), unit.codeTable);

    const UnitTypeEntry* entry = registry.find(unit.type);
    if (entry && entry->isController() && registry.controllerKeys.write)
        registry.controllerKeys.write(unit, entry->controllerVersion, ini, section);
    if (entry && entry->writeKeys) {
        std::unique_ptr<TypeSettings> scratch;
        if (const TypeSettings* s = settingsToWrite(unit, *entry, scratch))
            entry->writeKeys(unit, *s, ini, section);
    }
    for (const auto& [key, value] : unit.keptKeys)
        if (!ini.valueExists(section, key))
            ini.writeString(section, key, value);
}

TSeznamZarizeni readUnitSection(const IniFile& ini, int id, const UnitTypeRegistry& registry) {
    const QString section = unitSectionName(id);
    IniKeyReader r(ini, section);
    TSeznamZarizeni unit;
    unit.id = id;
    r.integer(QStringLiteral("Typ"), unit.type, 0);
    const UnitTypeEntry* entry = registry.find(unit.type);
    const bool typeDefaults = entry && entry->typeKeysHoldNameAndPassword;
    r.text(QStringLiteral("Popis"), unit.name, typeDefaults ? entry->name() : QString());
    r.text(QStringLiteral("Heslo"), unit.password,
           typeDefaults ? FactorySettings::current().password : QString());
    r.table(QStringLiteral("CodeTable"), unit.codeTable);
    if (registry.controllerKeys.read)
        registry.controllerKeys.read(unit, ini, section);
    if (entry && entry->makeSettings) {
        unit.settings = entry->makeSettings();
        if (entry->readKeys)
            entry->readKeys(unit, *unit.settings, ini, section);
    }

    // Whatever this program would not write for the unit is kept as it stands.
    IniFile written;
    writeUnitSection(unit, written, registry);
    for (const QString& key : ini.keys(section))
        if (!written.valueExists(section, key))
            unit.keptKeys.emplace_back(key, ini.readString(section, key));
    return unit;
}

IniFile unitListToIni(const UnitList& list, const UnitTypeRegistry& registry) {
    IniFile ini;
    std::set<int> written;
    for (const TSeznamZarizeni& unit : list)
        if (written.insert(unit.id).second)
            writeUnitSection(unit, ini, registry);
    return ini;
}

UnitList unitListFromIni(const IniFile& ini, const UnitTypeRegistry& registry) {
    UnitList list;
    for (int id = kFirstSectionId; id <= kLastSectionId; ++id)
        if (ini.sectionExists(unitSectionName(id)))
            list.append(readUnitSection(ini, id, registry));
    return list;
}

FileOutcome saveUnitList(const UnitList& list, const QString& path, Interaction& ui,
                         const UnitTypeRegistry& registry) {
    const std::vector<int> duplicates = list.duplicateIds();
    if (!duplicates.empty()) {
        QStringList ids;
        for (int id : duplicates)
            ids << QString::number(id);
        const QString text =
            QStringLiteral("Více zařízení v seznamu má stejné číslo: ") + ids.join(QStringLiteral(", ")) +
            QStringLiteral(".\r\nDo souboru se uloží jen první zařízení s každým z těchto čísel, "
                           "ostatní se neuloží.\r\nPokračovat?");
        if (ui.ask(text, Buttons::YesNo, MessageKind::Warning) != Answer::Yes)
            return FileOutcome::Cancelled;
    }
    QString error;
    if (!unitListToIni(list, registry).save(path, {IniFile::LineEnding::CrLf, true}, &error)) {
        ui.showError(QStringLiteral("Seznam jednotek se nepodařilo uložit do souboru ") + path +
                     QStringLiteral(": ") + error);
        return FileOutcome::Failed;
    }
    return FileOutcome::Done;
}

FileOutcome loadUnitList(UnitList& list, const QString& path, Interaction& ui,
                         const UnitTypeRegistry& registry) {
    IniFile ini;
    if (!QFileInfo(path).isFile() || !ini.load(path)) {
        ui.showError(QStringLiteral("Soubor ") + path + QStringLiteral(" se nepodařilo načíst"));
        return FileOutcome::Failed;
    }
    list = unitListFromIni(ini, registry);
    ui.unitListChanged();
    return FileOutcome::Done;
}

} // namespace vesk
