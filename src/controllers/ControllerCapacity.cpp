/*
 * The card bound is the same for every type; the record bound depends only on UnitArdelV1.
 */
#include "controllers/ControllerCapacity.h"

#include "link/UnitTypes.h"

namespace vesk {

int32_t maxCardsForType(int) {
    return kMaxControllerCards;
}

int32_t maxRecordsForType(int unitType) {
    return unitType == UnitArdelV1 ? kMaxRecordsArdelV1 : kMaxRecordsArdel2015;
}

} // namespace vesk
