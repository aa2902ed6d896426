#pragma once

#include "readers/rfid/CteckaRFID.h"
#include "session/ReaderAccess.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace vesk {

class DeviceContext;
class UnitList;

// Device work of the RFID window and of the main window's batch actions. The reader keeps its
// settings in EEPROM (115 bytes; 128 enciphered at level 2) and its code table in FLASH (256
// bytes), both moved in blocks of 32. The unit takes a new ID with the first EEPROM block: the
// rest goes to the new ID after a login there.

// The readers' login with `password`: the level the unit granted (0 refused) and its key. Without
// showErrors nothing is said.
ReaderAccess RfidLogin(DeviceContext& ctx, int unit, const QString& password, bool showErrors);

// The login of the write-all step: `stored` (the last password that worked) without messages; when
// refused, the current password, and while that is refused the credentials prompt (OK makes its
// password the current one). The password that worked is left in `stored`.
ReaderAccess LoginRfidReader(DeviceContext& ctx, int unit, QString& stored);

// "Přečíst": prepares the selected unit (the password it accepts goes to the unit record), logs in
// with `password` (the window's) and reads both images into `out`; `access` receives the login. The
// unit's settings record is not touched. Messages on failure.
bool ReadRfid(DeviceContext& ctx, size_t index, const QString& password, TCteckaRFID& out,
              ReaderAccess* access = nullptr);

// "Zapsat" after a successful "Změnit": writes the unit's record to the unit that answered at
// oldId, logging in with `lastPassword` (the window's last successful login) without messages and,
// when that is refused, with the record's password. Messages on failure.
bool WriteRfid(DeviceContext& ctx, size_t index, int oldId, const QString& lastPassword,
               ReaderAccess* access = nullptr);

// Write-all step: writes the unit's record at its own ID, logging in with the unit record's
// password (the prompt offers another while it is refused). True on success.
bool WriteRfidFromList(DeviceContext& ctx, UnitList& units, size_t index);

// Read step of the search and read-all actions: logs in with the current password (prompt while
// refused) and reads both images into a new settings record; the code table and password go to
// the unit record. A failed read keeps the record the unit had (a default one when none).
bool ReadRfidIntoList(DeviceContext& ctx, UnitList& units, size_t index);

// "Přístup" once the user has confirmed the jumper: the unit forgets its code table (bus command
// 46). Messages on failure.
bool ClearRfidAccess(DeviceContext& ctx, size_t index);

// What "Změnit" must refuse: a lost selection, or a unit that is no RFID reader with its record.
std::optional<QString> RfidUnitCheck(const UnitList& units, std::optional<size_t> selected);

} // namespace vesk
