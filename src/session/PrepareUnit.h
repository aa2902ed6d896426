#pragma once

#include <QString>

namespace vesk {

class DeviceContext;

// Common preparation of a unit before a reader window reads or writes it: the configurator is
// reset, the unit must answer with the expected type and is put into configuration mode with
// `password` (asked again while it is refused; the accepted one is left in `password`).
bool PrepareUnit(DeviceContext& ctx, int unitId, int expectedType, QString& password);

} // namespace vesk
