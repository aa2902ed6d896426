#pragma once

#include "readers/readerinterface/RozhraniCtecky.h"
#include "session/ReaderAccess.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace vesk {

class DeviceContext;
class UnitList;

// Device work of the reader-interface window and of the main window's batch actions.

// The readers' login with `password`: true when the unit let the PC in; `access` receives the
// level and the key its images travel under. Without showErrors nothing is said.
bool InterfaceLogin(DeviceContext& ctx, int unit, const QString& password, bool showErrors,
                    ReaderAccess* access = nullptr);

// "Přečíst": prepares the selected unit (the password it accepts goes to the unit record), logs in
// with `password` (the window's) and reads both images into `out`. The unit's settings record is
// not touched. Messages on failure.
bool ReadInterface(DeviceContext& ctx, size_t index, const QString& password, TRozhraniCtecky& out);

// "Zapsat" after a successful "Změnit": writes the unit's record to the unit that answered at
// oldId with oldPassword (the record already holds the new ID and password) and restarts it.
// A new ID that another unit on the bus answers at is refused before anything is written, and the
// record gets back the old ID. Messages on failure.
bool WriteInterface(DeviceContext& ctx, size_t index, int oldId, const QString& oldPassword);

// Write-all step: writes the unit's record, logging in with the unit record's own password (the
// prompt offers another while it is refused). True on success.
bool WriteInterfaceUnit(DeviceContext& ctx, UnitList& units, size_t index);

// Read step of the search and read-all actions: logs in with the current password (the prompt
// offers another while it is refused) and reads both images into a new settings record; the code
// table and password go to the unit record. A failed read keeps the record the unit had (a
// default one when none).
bool ReadInterfaceIntoList(DeviceContext& ctx, UnitList& units, size_t index);

// "Přístup" once the user has confirmed that the jumper joins pins 3 and 4: the unit forgets its
// code table and password (bus command 46). Messages on failure.
bool ClearInterfaceAccess(DeviceContext& ctx, size_t index);

// "Reset": configuration mode, then the restart. Messages on failure.
bool ResetInterface(DeviceContext& ctx, int unit);

// What "Změnit" must refuse before it takes the window: the main list lost its selection, or the
// selected unit is not a reader interface with its settings record. The message, or nothing.
std::optional<QString> InterfaceUnitCheck(const UnitList& units, std::optional<size_t> selected);

} // namespace vesk
