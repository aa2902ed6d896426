#include "controllers/ControllerRegistration.h"

#include "controllers/ControllerSectionKeys.h"
#include "unitlist/UnitTypeRegistry.h"

namespace vesk {

void RegisterControllers(UnitTypeRegistry& registry) {
    registry.controllerKeys.write = writeControllerKeys;
    registry.controllerKeys.read = readControllerKeys;
}

} // namespace vesk
