#pragma once

#include "units/rt37/CteckaRT37.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace vesk {

class DeviceContext;
class UnitList;

// Device work of the RT37 window and of the main window's batch actions.

// "Přečíst": prepares the unit and reads its 9 EEPROM bytes into `out`; messages on failure.
bool ReadRt37(DeviceContext& ctx, size_t index, TCteckaRT37& out);
// "Zapsat" after a successful "Změnit": writes the record's image to the unit that answered at
// oldId (the unit record already holds the new ID) and restarts it; messages on failure. A new ID
// that another unit on the bus answers at is refused before anything is written, and the record
// gets back the old ID.
bool WriteRt37(DeviceContext& ctx, size_t index, int oldId);
// Write-all step for an RT37 unit: writes the unit's record; true on success.
bool WriteRt37FromList(DeviceContext& ctx, UnitList& units, size_t index);
// Read step of the search and read-all actions: 9 EEPROM bytes decoded into a new record, the unit
// named "Čtečka RT37". A failed read keeps the record the unit had (a default one when none).
bool ReadRt37IntoList(DeviceContext& ctx, UnitList& units, size_t index);

// The unit ID of an RT37 reader: 1..254 (255 is the PC's own bus address).
inline constexpr int kRt37MinId = 1;
inline constexpr int kRt37MaxId = 254;
bool Rt37IdValid(int id);
// Message of "Změnit" for an ID outside that range.
QString Rt37BadIdText();

// What a button that works on the selected unit must refuse: the main list lost its selection.
// The message to show, or nothing.
std::optional<QString> Rt37SelectionCheck(const UnitList& units, std::optional<size_t> selected);
// What "Změnit" must refuse before it takes the window: the selection check, or the selected unit
// is not an RT37 reader with its settings record. The message to show, or nothing.
std::optional<QString> Rt37UnitCheck(const UnitList& units, std::optional<size_t> selected);

} // namespace vesk
