#pragma once

#include <cstddef>

namespace vesk {

class DeviceContext;

// The shell's paths for an Ardel 2015 controller reached directly (its USB port, AdapterKind 5)
// or by Bluetooth (AdapterKind 6). The search, login, write-all and end-of-configuration
// operations call these for those adapter kinds.

// Login over the direct link to the required level.
bool GetRightsDirect(DeviceContext& ctx, size_t index, int requiredLevel);
// Super-mode attempt over the direct link (kind 5, or kind 6 with a type-50 unit).
bool EnterSuperModeDirect(DeviceContext& ctx, size_t index);
// Step-by-step search with the Ardel 2015 USB port: the list becomes that one controller.
void StepSearchArdel2015Usb(DeviceContext& ctx);
// Bluetooth search of the unit list (kind 6).
void BluetoothSearch(DeviceContext& ctx);
// End configuration of all units for kinds 5 and 6.
void EndConfigAllUnitsDirect(DeviceContext& ctx);
// Write all units for kind 5 (the selected controller, or the first).
void WriteAllUnitsArdel2015Usb(DeviceContext& ctx);

} // namespace vesk
