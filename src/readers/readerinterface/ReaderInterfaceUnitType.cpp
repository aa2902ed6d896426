/*
 * Wires the reader interface into the unit-type registry. The settings record's INI write and read
 * go through the interface's key functions, and the entry's readUnit and writeUnit hooks point at
 * the interface's list reader and unit writer.
 */
#include "readers/readerinterface/ReaderInterfaceUnitType.h"

#include "readers/readerinterface/ReaderInterfaceFields.h"
#include "readers/readerinterface/ReaderInterfaceOperations.h"
#include "unitlist/UnitTypeRegistry.h"

namespace vesk {

void RegisterReaderInterface(UnitTypeRegistry& registry) {
    UnitTypeEntry& entry = registry.entry(UnitReaderInterface);
    plugSettingsRecord<TRozhraniCtecky>(
        entry,
        [](const TSeznamZarizeni&, const TRozhraniCtecky& r, IniFile& ini, const QString& section) {
            WriteInterfaceKeys(r, ini, section);
        },
        [](TSeznamZarizeni& unit, TRozhraniCtecky& r, const IniFile& ini, const QString& section) {
            ReadInterfaceKeys(unit, r, ini, section);
        });
    entry.readUnit = ReadInterfaceIntoList;
    entry.writeUnit = WriteInterfaceUnit;
}

} // namespace vesk
