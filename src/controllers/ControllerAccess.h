#pragma once

#include <cstddef>

namespace vesk {

class DeviceContext;

// Controller login to the required level (configurator; the Ardel 2015 direct link for kinds 5
// and 6); true when granted.
bool GetRights(DeviceContext& ctx, size_t index, int requiredLevel);
// Super-mode attempt on the record's controller; true when granted.
bool EnterSuperMode(DeviceContext& ctx, size_t index);

} // namespace vesk
