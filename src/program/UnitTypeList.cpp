/*
 * Registers the built unit types into a registry, and guards the registration into the
 * process-wide registry with a once flag.
 */
#include "program/UnitTypeList.h"

#include "controllers/ControllerRegistration.h"
#include "controllers/ardel1/ArdelV1UnitType.h"
#include "readers/pn512/Pn512UnitType.h"
#include "readers/readerinterface/ReaderInterfaceUnitType.h"
#include "readers/rfid/RfidUnitType.h"
#include "readers/zl9/Zl9UnitType.h"
#include "unitlist/UnitTypeRegistry.h"
#include "units/rt37/Rt37UnitType.h"

#include <mutex>

namespace vesk {

void RegisterUnitTypes(UnitTypeRegistry& registry) {
    RegisterControllers(registry);
    RegisterArdelV1(registry);
    RegisterReaderInterface(registry);
    RegisterPN512(registry);
    RegisterRt37(registry);
    RegisterRfid(registry);
    RegisterZL9(registry);
}

void RegisterUnitTypes() {
    static std::once_flag once;
    // call_once also makes concurrent first callers wait until the single registration has
    // finished.
    std::call_once(once, [] { RegisterUnitTypes(UnitTypeRegistry::instance()); });
}

} // namespace vesk
