#pragma once

#include "link/Adapters.h"
#include "link/Clock.h"

#include <memory>

namespace vesk::sim {

// The built-in simulated installation as adapters for the device list (`--demo`): a Vesk
// configurator v2 with its bus, and the units' own ports. The installation lives as long as the
// returned source, so closing and reopening an adapter keeps the units' memory.
std::unique_ptr<AdapterSource> makeDemoAdapterSource(Clock& clock);

} // namespace vesk::sim
