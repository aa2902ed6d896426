#include "app/DeviceOperations.h"

#include "app/UnitTypeRegistry.h"
#include "units/Rt37Operations.h"

namespace vesk {

void RegisterDeviceOperations(UnitTypeRegistry& registry) {
    // Each type's read, write and controller parts plug in here.
    if (UnitTypeEntry* rt37 = registry.find(UnitRT37))
        PlugRt37DeviceOperations(*rt37);
}

void RegisterDeviceOperations() {
    RegisterDeviceOperations(UnitTypeRegistry::instance());
}

} // namespace vesk
