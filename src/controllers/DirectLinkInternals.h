#pragma once

#include "link/UnitTypes.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

class DeviceContext;

// What the direct-link paths share among their files.
namespace direct {
constexpr uint8_t kShortLevel = 5;     // short command: report (or ask for) the access level
constexpr uint8_t kShortChallenge = 3; // short command: send a challenge
constexpr uint8_t kLoginCommand = 17;
constexpr int kLevelSuperMode = 90;

bool validIndex(const DeviceContext& ctx, size_t index);
// The card capacity, the configuration (with ConfigCB) and, for a record without one, the code
// table of a controller that was just listed, through type 50's part routines; false when the
// configuration read failed. A missing routine is reported once per search (reportedMissing).
bool readListedController(DeviceContext& ctx, size_t index, bool& reportedMissing);
} // namespace direct

} // namespace vesk
