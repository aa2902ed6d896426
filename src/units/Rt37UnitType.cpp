/*
 * Plugs TCteckaRT37 into the RT37 entry as its settings record. Writing and reading both go
 * through visitRt37Keys, so both directions use one key list.
 */
#include "units/Rt37UnitType.h"

#include "app/IniKeys.h"
#include "app/UnitTypeRegistry.h"

namespace vesk {

void describeRt37UnitType(UnitTypeEntry& entry) {
    plugSettingsRecord<TCteckaRT37>(
        entry,
        [](const TSeznamZarizeni&, const TCteckaRT37& r, IniFile& ini, const QString& section) {
            IniKeyWriter w(ini, section);
            visitRt37Keys(w, r);
        },
        [](TSeznamZarizeni&, TCteckaRT37& r, const IniFile& ini, const QString& section) {
            IniKeyReader rd(ini, section);
            visitRt37Keys(rd, r);
        });
}

} // namespace vesk
