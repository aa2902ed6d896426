#pragma once

#include "link/Adapters.h"
#include "link/Bluetooth.h"
#include "base/Clock.h"
#include "sim/Installation.h"

#include <memory>

namespace vesk::sim {

// The built-in simulated installation for `--demo`. The adapter source and the Bluetooth stack
// share one installation: each asks demoInstallation(), which hands out the installation that is
// alive while any holder keeps it, and builds a fresh one otherwise. So the program that takes
// both sees one Ardel 2015 controller ("Hlavni vstup", ID 1) through the configurator's bus, its
// own USB port and Bluetooth, and closing and reopening an adapter keeps every unit's memory.
std::shared_ptr<Installation> demoInstallation();

// Adapters for the device list: the Vesk configurator v2 with its bus ("Vesk configurator v2"),
// the USB RFID reader ("USB RFID Reader"), a version 1 controller's USB port ("Pristupovy system
// v.1") and the Ardel 2015 controller's USB port ("Pristupovy system v.2"), in this order.
std::unique_ptr<AdapterSource> makeDemoAdapterSource(Clock& clock);

// The PC's Bluetooth radio in the demo: two Ardel 2015 controllers (the one on the bus and one
// reachable only by radio), a telephone and a headset.
std::unique_ptr<BluetoothStack> makeDemoBluetooth(Clock& clock = SystemClock::instance());

} // namespace vesk::sim
