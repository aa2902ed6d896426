#pragma once

#include "units/CteckaRT37.h"

#include <cstddef>

namespace vesk {

class DeviceContext;
class UnitList;

// Device work of the RT37 window and of the main window's batch actions.

// "Přečíst": prepares the unit and reads its 9 EEPROM bytes into `out`; messages on failure.
bool ReadRt37(DeviceContext& ctx, size_t index, TCteckaRT37& out);
// "Zapsat" after a successful "Změnit": writes the record's image to the unit that answered at
// oldId (the unit record already holds the new ID) and restarts it; messages on failure.
bool WriteRt37(DeviceContext& ctx, size_t index, int oldId);
// Write-all step for an RT37 unit: writes the unit's record; sets ctx.resultFlag on success.
bool WriteRt37FromList(DeviceContext& ctx, UnitList& units, size_t index);

} // namespace vesk
