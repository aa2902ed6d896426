#pragma once

#include <cstddef>

namespace vesk {

class DeviceContext;
class UnitList;

// "HW-ID" of the reader windows: gives the unit of the record at `index` the new ID (bus command
// 24) while the jumper of its programming connector joins pins 3 and 4, after making sure that no
// listed or connected unit has that ID. On success asks whether to take the new ID into the list;
// true when the record at `index` moved to it (with a settings record of `type` if it had none).
bool ChangeIdByJumper(DeviceContext& ctx, size_t index, int newId, int type);

// Before an image that moves the unit of the record at `index` from oldId to the record's ID is
// written: true when the ID stays or no unit answers at the new one. A unit already answering
// there would end up sharing the ID and neither could be reached any more: then the user is told
// who answers (the progress window hidden first), the record gets back the ID its unit still
// answers at, and the result is false.
bool NewIdIsFree(DeviceContext& ctx, UnitList& units, size_t index, int oldId);

// Change the bus ID of the selected Ardel controller (configurator only).
bool ChangeArdelId(DeviceContext& ctx, size_t index, int newId);

} // namespace vesk
