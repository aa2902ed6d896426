#pragma once

#include "link/UnitTypes.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

class DeviceContext;

// What the direct-link paths share among their files.
namespace direct {

bool validIndex(const DeviceContext& ctx, size_t index);
// The card capacity, the configuration (with ConfigCB) and, for a record without one, the code
// table of a controller that was just listed, through type 50's part routines; false when the
// configuration read failed. A missing routine is reported once per search (reportedMissing).
bool readListedController(DeviceContext& ctx, size_t index, bool& reportedMissing);
} // namespace direct

} // namespace vesk
