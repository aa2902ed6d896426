#pragma once

#include "readers/zl9/ZL9.h"
#include "session/ReaderAccess.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace vesk {

class DeviceContext;
class UnitList;

// Device work of the ZL9 window and of the main window's batch actions. The unit keeps its
// settings in 168 EEPROM bytes and its code table in 256 FLASH bytes; after a login at level 2
// both travel enciphered with the login key (the EEPROM as six 32-byte blocks).

// The readers' login with `password` and, while the unit refuses it, the password prompt (the
// accepted password is left in `password`). Silence or Cancel end it without a login.
ReaderAccess LoginZl9Unit(DeviceContext& ctx, int unit, QString& password);

// "Přečíst": prepares the selected unit (the password it accepts goes to the unit record), logs in
// with `password` (the window's) and reads both images into `out`; `access` receives the login.
// The unit's settings record is not touched. Messages on failure.
bool ReadZl9(DeviceContext& ctx, size_t index, const QString& password, TZL9& out,
             ReaderAccess* access = nullptr);

// "Zapsat" after a successful "Změnit": writes the unit's record to the unit that answered at oldId
// with oldPassword (the unit record already holds the new ID and password) and restarts it. The
// window's typed password is tried when oldPassword is refused. A new ID that another unit answers
// at is refused before anything is written. Messages on failure.
bool WriteZl9(DeviceContext& ctx, size_t index, int oldId, const QString& oldPassword);

// Write-all step: writes the unit's record, logging in with the unit record's own password (the
// prompt offers another while it is refused). True on success.
bool WriteZl9FromList(DeviceContext& ctx, UnitList& units, size_t index);

// Read step of the search and read-all actions: logs in with the current password (prompt while
// refused) and reads both images into a new settings record; the code table and password go to
// the unit record. A failed read keeps the record the unit had (a default one when none).
bool ReadZl9IntoList(DeviceContext& ctx, UnitList& units, size_t index);

// What "Změnit" must refuse: a lost selection, or a unit that is no ZL9 with its record.
std::optional<QString> Zl9UnitCheck(const UnitList& units, std::optional<size_t> selected);

} // namespace vesk
