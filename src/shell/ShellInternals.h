#pragma once

#include <QString>

#include <cstddef>

namespace vesk {

class DeviceContext;

// Pieces the search, read and write actions share.

// QueryVersion and the warnings about a controller whose firmware is unknown or too old.
void CheckControllerVersion(DeviceContext& ctx, int unit);
// The controller parts the option boxes ask for (records, cards, configuration), through the
// controller type's registry slots; a part without one is reported as not read. True when every
// part asked for was read.
bool ReadControllerParts(DeviceContext& ctx, size_t index);


} // namespace vesk
