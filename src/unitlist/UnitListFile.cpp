/*
 * Reads and writes the unit list as INI text, one section per unit ID. Writing goes unit by unit
 * through writeUnitSection, which writes the common keys, then the registry's controller keys,
 * then the type's settings keys, and finally the keys kept from reading. Reading probes section
 * IDs 1..255 through readUnitSection, which keeps every key that a trial write of the same unit
 * would not produce, so unknown keys survive a load and save. readUnitListFile rejects oversized,
 * binary or unit-less files before the caller's list is touched, and saveUnitList and loadUnitList
 * wrap it all with the questions, errors and warnings shown through Interaction.
 */
#include "unitlist/UnitListFile.h"

#include "base/IniFile.h"
#include "base/Interaction.h"
#include "base/Utf8KeepingBytes.h"
#include "cipher/FactorySettings.h"
#include "unitlist/IniKeys.h"

#include <QFile>
#include <QFileInfo>

#include <set>

namespace vesk {

namespace {
// Bounds of the section IDs that unitListFromIni probes; a section with an ID outside 1..255 is
// never read.
constexpr int kFirstSectionId = 1;
constexpr int kLastSectionId = 255;

// The unit's own settings record, or a new one with the type's defaults when the unit has none
// yet (a unit found by a search and never read).
const TypeSettings* settingsToWrite(const TSeznamZarizeni& unit, const UnitTypeEntry& entry,
                                    std::unique_ptr<TypeSettings>& scratch) {
    // plugSettingsRecord's writeKeys static_casts the record to the entry's own type, so a record
    // left over from another type must not reach it; such a unit is written with fresh defaults
    // instead.
    if (unit.settings && unit.settings->unitType() == unit.type)
        return unit.settings.get();
    // scratch owns the new record, so the returned pointer lives as long as the caller's scratch.
    // newSettings gives nullptr when the type has no factory, and the caller then skips writeKeys.
    scratch = entry.newSettings();
    return scratch.get();
}

// A text file holds no control characters but tabs and line ends, save a stray one (which reading
// drops); binary data hold about one byte in nine. A few bytes of anything are left to the parser.
bool looksBinary(QByteArrayView bytes) {
    constexpr qsizetype kStray = 16;
    qsizetype control = 0;
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F)
            ++control;
    }
    // Binary means more than 16 control bytes and more than one byte in twenty. For example, 1000
    // bytes with 40 control bytes gives 800 > 1000, which is false, so the data count as text;
    // with 60 control bytes it is 1200 > 1000, so binary. A file with 16 or fewer control bytes is
    // never binary.
    return control > kStray && control * 20 > bytes.size();
}

// Pairs of unit ID and key, in list order and grouped by unit, whose name or value holds undecoded
// bytes. Only sections of loaded units are scanned, and the scan is skipped when the parser met no
// such bytes at all.
std::vector<std::pair<int, QString>> undecodedKeys(const IniFile& ini, const UnitList& list) {
    std::vector<std::pair<int, QString>> out;
    if (!ini.hasUndecodedBytes())
        return out;
    for (const TSeznamZarizeni& unit : list) {
        const QString section = unitSectionName(unit.id);
        for (const QString& key : ini.keys(section))
            if (holdsUndecodedBytes(key) || holdsUndecodedBytes(ini.readString(section, key)))
                out.emplace_back(unit.id, key);
    }
    return out;
}
} // namespace

// Shared by writing and reading, so both agree on the section: ID 3 gives "Zarizeni 3".
QString unitSectionName(int id) {
    return QStringLiteral("Zarizeni ") + QString::number(id);
}

// The order matters: a type's writeKeys may rewrite "Heslo" and "Popis" in place, and kept keys
// come last and only fill gaps, so any key the program writes wins over a kept one.
void writeUnitSection(const TSeznamZarizeni& unit, IniFile& ini, const UnitTypeRegistry& registry) {
    const QString section = unitSectionName(unit.id);
    IniKeyWriter w(ini, section);
    w.integer(QStringLiteral("Typ"), unit.type);
    w.text(QStringLiteral("Popis"), unit.name);
    w.text(QStringLiteral("Heslo"), unit.password);
    w.table(QStringLiteral("CodeTable"), unit.codeTable);

    const UnitTypeEntry* entry = registry.find(unit.type);
    // An unknown type code leaves entry null; the section then gets only the common and kept keys.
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

// "Typ" is read first because the defaults of "Popis" and "Heslo" depend on the type's entry; a
// missing "Typ" gives 0.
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
    // Controller keys are read for every section whatever its type, with their own defaults.
    if (registry.controllerKeys.read)
        registry.controllerKeys.read(unit, ini, section);
    if (entry && entry->makeSettings) {
        unit.settings = entry->makeSettings();
        if (entry->readKeys)
            entry->readKeys(unit, *unit.settings, ini, section);
    }

    // Whatever this program would not write for the unit is kept as it stands.
    IniFile written;
    // keptKeys is still empty here, so the trial write holds only what the program itself writes.
    // For example, a section with "Typ", "Popis" and an extra "Poznamka" keeps just "Poznamka".
    writeUnitSection(unit, written, registry);
    for (const QString& key : ini.keysMissingFrom(section, written))
        unit.keptKeys.emplace_back(key, ini.readString(section, key));
    return unit;
}

// The set drops a repeated ID (insert returns false), so the first unit in list order wins, as
// saveUnitList warns.
IniFile unitListToIni(const UnitList& list, const UnitTypeRegistry& registry) {
    IniFile ini;
    std::set<int> written;
    for (const TSeznamZarizeni& unit : list)
        if (written.insert(unit.id).second)
            writeUnitSection(unit, ini, registry);
    return ini;
}

// Always 255 lookups; the list comes out in ascending ID order whatever the file's order.
UnitList unitListFromIni(const IniFile& ini, const UnitTypeRegistry& registry) {
    UnitList list;
    for (int id = kFirstSectionId; id <= kLastSectionId; ++id)
        if (ini.sectionExists(unitSectionName(id)))
            list.append(readUnitSection(ini, id, registry));
    return list;
}

// Early returns leave the default status Unreadable: not a regular file, open failure or read
// error.
UnitListRead readUnitListFile(const QString& path, const UnitTypeRegistry& registry) {
    UnitListRead read;
    const QFileInfo info(path);
    if (!info.isFile())
        return read;
    read.size = info.size();
    // The size from file metadata is checked before reading, so a huge file is never loaded into
    // memory.
    if (read.size > kMaxUnitListFileBytes) {
        read.status = UnitListRead::Status::TooLarge;
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    // Reading one byte more than the limit shows whether the file grew past it after the metadata
    // check.
    const QByteArray bytes = file.read(kMaxUnitListFileBytes + 1); // it may have grown meanwhile
    if (file.error() != QFileDevice::NoError)
        return read;
    // The size actually read replaces the metadata size, so the TooLarge message reports it.
    read.size = bytes.size();
    if (bytes.size() > kMaxUnitListFileBytes) {
        read.status = UnitListRead::Status::TooLarge;
        return read;
    }
    if (looksBinary(bytes)) {
        read.status = UnitListRead::Status::NotText;
        return read;
    }
    IniFile ini;
    ini.parse(bytes);
    read.list = unitListFromIni(ini, registry);
    // A parseable file with no unit section is refused rather than loaded as an empty list.
    if (read.list.empty()) {
        read.status = UnitListRead::Status::NoUnits;
        return read;
    }
    read.undecodedKeys = undecodedKeys(ini, read.list);
    read.status = UnitListRead::Status::Loaded;
    return read;
}

QString unitListReadError(const UnitListRead& read, const QString& path) {
    const QString unchanged = QStringLiteral(" Seznam jednotek zůstal beze změny.");
    switch (read.status) {
    case UnitListRead::Status::Loaded:
        return {};
    case UnitListRead::Status::Unreadable:
        return QStringLiteral("Soubor ") + path + QStringLiteral(" se nepodařilo načíst");
    case UnitListRead::Status::TooLarge:
        // Sizes are whole MiB by integer division: a 300 MiB file reports 300 against the limit of
        // 128.
        return QStringLiteral("Soubor %1 je příliš velký na seznam jednotek (%2 MB, nejvýše %3 MB).")
                   .arg(path)
                   .arg(read.size / (1024 * 1024))
                   .arg(kMaxUnitListFileBytes / (1024 * 1024)) +
               unchanged;
    case UnitListRead::Status::NotText:
        return QStringLiteral("Soubor %1 není textový soubor se seznamem jednotek.").arg(path) + unchanged;
    case UnitListRead::Status::NoUnits:
        return QStringLiteral("Soubor %1 neobsahuje žádnou jednotku (oddíl [Zarizeni 1] až [Zarizeni 255]).")
                   .arg(path) +
               unchanged;
    }
    // Reached only for a status value outside the enumerators.
    return {};
}

QString unitListUndecodedNotice(const UnitListRead& read, const QString& path) {
    if (read.undecodedKeys.empty())
        return {};
    // A file saved in another encoding has such bytes in every name with a diacritic: a few are
    // enough to tell which file and where.
    constexpr size_t kNamed = 10;
    // Grouping assumes the entries of one unit are adjacent, as undecodedKeys builds them. For
    // example, (3, Popis), (3, Heslo), (5, Popis) gives "jednotka 3: Popis, Heslo; jednotka 5:
    // Popis". With 14 entries only the first 10 are named and " a 4 dalších" is added.
    QStringList units;
    int lastId = -1;
    for (size_t i = 0; i < read.undecodedKeys.size() && i < kNamed; ++i) {
        const auto& [id, key] = read.undecodedKeys[i];
        if (id != lastId)
            units << QStringLiteral("jednotka %1: %2").arg(id).arg(key);
        else
            units.last() += QStringLiteral(", ") + key;
        lastId = id;
    }
    QString where = units.join(QStringLiteral("; "));
    if (read.undecodedKeys.size() > kNamed)
        where += QStringLiteral(" a %1 dalších").arg(read.undecodedKeys.size() - kNamed);
    // The two-argument arg fills both placeholders in one pass, so a "%" in the path is not
    // substituted again.
    return QStringLiteral("Soubor %1 obsahuje text, který není v kódování UTF-8 (%2).\r\n"
                          "Tyto hodnoty zůstanou bajt po bajtu tak, jak jsou v souboru, a tak se i uloží; "
                          "v oknech programu se nemusí zobrazit správně.")
        .arg(path, where);
}

bool writeUnitListFile(const UnitList& list, const QString& path, QString* error,
                       const UnitTypeRegistry& registry) {
    return unitListToIni(list, registry).save(path, {IniFile::LineEnding::CrLf, true}, error);
}

FileOutcome saveUnitList(const UnitList& list, const QString& path, Interaction& ui,
                         const UnitTypeRegistry& registry) {
    // Asks only when IDs repeat; any answer but Yes returns before the file is touched.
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
    if (!writeUnitListFile(list, path, &error, registry)) {
        ui.showError(QStringLiteral("Seznam jednotek se nepodařilo uložit do souboru ") + path +
                     QStringLiteral(": ") + error);
        return FileOutcome::Failed;
    }
    return FileOutcome::Done;
}

FileOutcome loadUnitList(UnitList& list, const QString& path, Interaction& ui,
                         const UnitTypeRegistry& registry) {
    UnitListRead read = readUnitListFile(path, registry);
    if (read.status != UnitListRead::Status::Loaded) {
        ui.showError(unitListReadError(read, path));
        return FileOutcome::Failed;
    }
    // The caller's list is replaced only after a Loaded read; the undecoded-bytes warning follows
    // the change notice.
    list = std::move(read.list);
    ui.unitListChanged();
    if (const QString notice = unitListUndecodedNotice(read, path); !notice.isEmpty())
        ui.showWarning(notice);
    return FileOutcome::Done;
}

} // namespace vesk
