#pragma once

#include "unitlist/SeznamZarizeni.h"
#include "unitlist/UnitList.h"
#include "unitlist/UnitTypeRegistry.h"

#include <QString>

namespace vesk {

class IniFile;
class Interaction;

// The unit-list file (".seznam"): INI text, one section "Zarizeni " + unit ID per unit with the
// common keys ("Typ", "Popis", "Heslo", "CodeTable"), the controller keys for door controllers and
// the settings keys of reader types (from the registry). UTF-8, CRLF, saved atomically and readable
// by the owner only, since it holds passwords and code tables.

QString unitSectionName(int id);

void writeUnitSection(const TSeznamZarizeni& unit, IniFile& ini,
                      const UnitTypeRegistry& registry = UnitTypeRegistry::instance());
// The unit of the section for the ID, with the file defaults for missing keys. Keys the program
// does not write itself are kept in keptKeys.
TSeznamZarizeni readUnitSection(const IniFile& ini, int id,
                                const UnitTypeRegistry& registry = UnitTypeRegistry::instance());

// Sections in list order. Only the first unit of each ID is written: a second one would be merged
// into the same section.
IniFile unitListToIni(const UnitList& list, const UnitTypeRegistry& registry = UnitTypeRegistry::instance());
// Sections "Zarizeni 1" .. "Zarizeni 255" in ascending order, whatever their order in the file;
// other sections are ignored.
UnitList unitListFromIni(const IniFile& ini, const UnitTypeRegistry& registry = UnitTypeRegistry::instance());

enum class FileOutcome { Done, Cancelled, Failed };

// Far above any installation (a full bus whose controllers are all full takes a few tens of MB); a
// larger file is not a unit list, and reading it whole would only exhaust the memory.
inline constexpr qint64 kMaxUnitListFileBytes = 128 * 1024 * 1024;

// What reading a unit-list file found; the list only when Loaded.
struct UnitListRead {
    enum class Status {
        Loaded,
        Unreadable, // missing, not a regular file, or cannot be read
        TooLarge,   // larger than kMaxUnitListFileBytes
        NotText,    // binary data
        NoUnits,    // no section "Zarizeni 1" .. "Zarizeni 255"
    };
    Status status = Status::Unreadable;
    UnitList list;
    qint64 size = 0;
    // Keys whose name or value holds bytes that are not UTF-8 (kept byte for byte), per unit.
    std::vector<std::pair<int, QString>> undecodedKeys;
};

UnitListRead readUnitListFile(const QString& path,
                              const UnitTypeRegistry& registry = UnitTypeRegistry::instance());
// Why the file was refused (empty when it loaded).
QString unitListReadError(const UnitListRead& read, const QString& path);
// The one notice for a loaded file that holds bytes that are not UTF-8 (empty when it has none).
QString unitListUndecodedNotice(const UnitListRead& read, const QString& path);
// Atomic, readable by the owner only; false with the reason in `error`.
bool writeUnitListFile(const UnitList& list, const QString& path, QString* error = nullptr,
                       const UnitTypeRegistry& registry = UnitTypeRegistry::instance());

// Saves the list. Units sharing an ID are named to the user first, who may cancel. A file that
// cannot be written is reported and the old file stays as it was.
FileOutcome saveUnitList(const UnitList& list, const QString& path, Interaction& ui,
                         const UnitTypeRegistry& registry = UnitTypeRegistry::instance());
// Replaces the list with the file's units. A file that cannot be read, or is no unit list, is
// reported and the list stays as it was. Bytes that are not UTF-8 are named to the user once.
FileOutcome loadUnitList(UnitList& list, const QString& path, Interaction& ui,
                         const UnitTypeRegistry& registry = UnitTypeRegistry::instance());

} // namespace vesk
