/*
 * Hooks the PN512 reader into the unit-type registry. Its settings record gets INI write and read
 * callbacks that delegate to WritePn512Keys and ReadPn512Keys. Its unit read and write operations
 * go to ReadPN512IntoList and WritePN512Unit.
 */
#include "readers/pn512/Pn512UnitType.h"

#include "readers/pn512/Pn512Fields.h"
#include "readers/pn512/Pn512Operations.h"
#include "unitlist/UnitTypeRegistry.h"

namespace vesk {

void RegisterPN512(UnitTypeRegistry& registry) {
    UnitTypeEntry& entry = registry.entry(UnitPN512);
    plugSettingsRecord<TCteckaPN512>(
        entry,
        [](const TSeznamZarizeni&, const TCteckaPN512& r, IniFile& ini, const QString& section) {
            WritePn512Keys(r, ini, section);
        },
        [](TSeznamZarizeni& unit, TCteckaPN512& r, const IniFile& ini, const QString& section) {
            ReadPn512Keys(unit, r, ini, section);
        });
    entry.readUnit = ReadPN512IntoList;
    entry.writeUnit = WritePN512Unit;
}

} // namespace vesk
