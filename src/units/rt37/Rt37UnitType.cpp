/*
 * Registers the RT37 reader with the unit-type registry. Its settings record is written to and
 * read from the unit-list file through the field table's keys, and the list's read and write steps
 * go to the RT37 device operations.
 */
#include "units/rt37/Rt37UnitType.h"

#include "unitlist/IniKeys.h"
#include "unitlist/UnitTypeRegistry.h"
#include "units/rt37/Rt37Fields.h"
#include "units/rt37/Rt37Operations.h"

namespace vesk {

void RegisterRt37(UnitTypeRegistry& registry) {
    UnitTypeEntry& entry = registry.entry(UnitRT37);
    plugSettingsRecord<TCteckaRT37>(
        entry,
        [](const TSeznamZarizeni&, const TCteckaRT37& r, IniFile& ini, const QString& section) {
            IniKeyWriter w(ini, section);
            Rt37Fields().writeKeys(w, r);
        },
        [](TSeznamZarizeni&, TCteckaRT37& r, const IniFile& ini, const QString& section) {
            IniKeyReader rd(ini, section);
            Rt37Fields().readKeys(rd, r);
        });
    entry.readUnit = ReadRt37IntoList;
    entry.writeUnit = WriteRt37FromList;
}

} // namespace vesk
