#pragma once

class QWidget;

namespace vesk {

class Clock;
class DeviceContext;

// The window program's Bluetooth at start-up: the demo's simulated radio with --demo (it reaches
// the same controllers as the demo's adapters), the system's otherwise. The radio is looked for
// and "Bluetooth" listed when there is one; the search shows its window over `hardwareChoice`
// (DeviceSelect) while the inquiry runs. May be called on the link thread.
void StartWindowBluetooth(DeviceContext& ctx, bool demo, QWidget* hardwareChoice, Clock& clock);

} // namespace vesk
