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

// Saves the list. Units sharing an ID are named to the user first, who may cancel. A file that
// cannot be written is reported and the old file stays as it was.
FileOutcome saveUnitList(const UnitList& list, const QString& path, Interaction& ui,
                         const UnitTypeRegistry& registry = UnitTypeRegistry::instance());
// Replaces the list with the file's units. A file that cannot be read is reported and the list
// stays as it was.
FileOutcome loadUnitList(UnitList& list, const QString& path, Interaction& ui,
                         const UnitTypeRegistry& registry = UnitTypeRegistry::instance());

} // namespace vesk
