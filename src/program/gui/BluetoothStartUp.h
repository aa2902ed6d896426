#pragma once

namespace vesk {

class Clock;
class DeviceContext;

// The window program's Bluetooth stack: the demo's simulated radio with --demo (it reaches the
// same controllers as the demo's adapters), the system's otherwise. The search shows its window
// over the main window's hardware choice (DeviceSelect) while the inquiry runs. Looking for the
// radio is left to the start-up on the link thread (DeviceContext::startBluetooth).
void ChooseWindowBluetooth(DeviceContext& ctx, bool demo, Clock& clock);

} // namespace vesk
