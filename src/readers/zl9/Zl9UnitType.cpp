/*
 * Registers the ZL9 unit type: the settings record with its unit-list key reader and writer, plus
 * the read and write steps used by the batch actions.
 */
#include "readers/zl9/Zl9UnitType.h"

#include "readers/zl9/Zl9Fields.h"
#include "readers/zl9/Zl9Operations.h"
#include "unitlist/UnitTypeRegistry.h"

namespace vesk {

void RegisterZL9(UnitTypeRegistry& registry) {
    UnitTypeEntry& entry = registry.entry(UnitZL9);
    // The writer ignores the unit record, while the reader needs it to take the password, name and
    // code table from it.
    plugSettingsRecord<TZL9>(
        entry,
        [](const TSeznamZarizeni&, const TZL9& r, IniFile& ini, const QString& section) {
            WriteZl9Keys(r, ini, section);
        },
        [](TSeznamZarizeni& unit, TZL9& r, const IniFile& ini, const QString& section) {
            ReadZl9Keys(unit, r, ini, section);
        });
    entry.readUnit = ReadZl9IntoList;
    entry.writeUnit = WriteZl9FromList;
}

} // namespace vesk
