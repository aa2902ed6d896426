#pragma once

namespace vesk {

class UnitTypeRegistry;

// Plugs every unit type's device operations (read and write of a unit, controller parts) into the
// registry. Called once at start-up by the window program and by veskctl, before the link thread
// runs; calling it again changes nothing.
void RegisterDeviceOperations(UnitTypeRegistry& registry);
void RegisterDeviceOperations();

} // namespace vesk
