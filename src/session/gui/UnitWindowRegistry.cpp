/*
 * Finds a unit type's window registration by a linear search, and words the message shown when a
 * type has no window.
 */
#include "session/gui/UnitWindowRegistry.h"

#include "link/UnitTypes.h"

namespace vesk {

const UnitWindowRegistration* findUnitWindow(int type) {
    for (const UnitWindowRegistration& r : unitWindowRegistrations())
        if (r.type == type)
            return &r;
    return nullptr;
}

QString noWindowText(int type) {
    return QStringLiteral("Okno pro jednotku „%1“ zatím není k dispozici.").arg(UnitTypeName(type));
}

} // namespace vesk
