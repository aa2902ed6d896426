/*
 * Registers the RFID reader's unit type: its TCteckaRFID settings record with the hooks that write
 * and read its unit-list keys, and the read and write steps that the batch actions call for each
 * unit.
 */
#include "readers/rfid/RfidUnitType.h"

#include "readers/rfid/RfidFields.h"
#include "readers/rfid/RfidOperations.h"
#include "unitlist/UnitTypeRegistry.h"

namespace vesk {

void RegisterRfid(UnitTypeRegistry& registry) {
    UnitTypeEntry& entry = registry.entry(UnitRfidReader);
    plugSettingsRecord<TCteckaRFID>(
        entry,
        [](const TSeznamZarizeni&, const TCteckaRFID& r, IniFile& ini, const QString& section) {
            WriteRfidKeys(r, ini, section);
        },
        [](TSeznamZarizeni& unit, TCteckaRFID& r, const IniFile& ini, const QString& section) {
            ReadRfidKeys(unit, r, ini, section);
        });
    entry.readUnit = ReadRfidIntoList;
    entry.writeUnit = WriteRfidFromList;
}

} // namespace vesk
