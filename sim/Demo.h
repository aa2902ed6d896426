#pragma once

#include "link/Adapters.h"
#include "link/Clock.h"

#include <memory>

namespace vesk::sim {

// The built-in simulated installation as adapters for the device list (`--demo`): a Vesk
// configurator v2 with its bus ("Vesk configurator v2") and a USB RFID reader ("USB RFID
// Reader"). The installation lives as long as the returned source, so closing and reopening an
// adapter keeps the units' memory. More adapters (controllers' USB ports) are added with
// SimAdapterSource::add.
std::unique_ptr<AdapterSource> makeDemoAdapterSource(Clock& clock);

} // namespace vesk::sim
