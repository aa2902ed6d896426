/*
 * Hooks the door controllers into the unit-type registry: one shared key writer and reader for
 * their unit-list sections, and a record reader for each controller type.
 */
#include "controllers/ControllerRegistration.h"

#include "controllers/AccessRecordOperations.h"
#include "controllers/ControllerSectionKeys.h"
#include "link/UnitTypes.h"
#include "unitlist/UnitTypeRegistry.h"

namespace vesk {

void RegisterControllers(UnitTypeRegistry& registry) {
    registry.controllerKeys.write = writeControllerKeys;
    registry.controllerKeys.read = readControllerKeys;
    // UnitArdelV1 reads records as version 1 and UnitArdel2015 as version 2.
    for (const auto& [code, version] :
         {std::pair{UnitArdelV1, ControllerVersion::V1}, std::pair{UnitArdel2015, ControllerVersion::V2}})
        registry.entry(code).readRecords = [version](DeviceContext& ctx, UnitList&, size_t index) {
            return ReadAccessRecords(ctx, index, version);
        };
}

} // namespace vesk
