#pragma once

#include "readers/pn512/CteckaPN512.h"
#include "session/ReaderAccess.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace vesk {

class DeviceContext;
class UnitList;

// Device work of the PN512 window and of the main window's batch actions. The reader keeps all its
// settings in its 480-byte FLASH image, read and written in blocks of 32; after a login at level 2
// they travel enciphered with the login key.

// The readers' login with `password`: the level the unit granted (0 refused) and its key. Without
// showErrors nothing is said.
ReaderAccess PN512Login(DeviceContext& ctx, int unit, const QString& password, bool showErrors);

// "Přečíst": prepares the selected unit (the password it accepts goes to the unit record), logs in
// with `password` (the window's) and reads the image into `out`; `access` receives the login. The
// unit's settings record is not touched. Messages on failure.
bool ReadPN512(DeviceContext& ctx, size_t index, const QString& password, TCteckaPN512& out,
               ReaderAccess* access = nullptr);

// "Zapsat" after a successful "Změnit": writes the unit's record to the unit that answered at oldId,
// logging in with `lastPassword` (the window's last successful login) without messages and, when
// that is refused, with the record's password. The image carries the unit record's ID; a reader
// given a new ID is restarted so that it answers there. Messages on failure, "Chyba při zápisu do
// FLASH na adrese N" when fewer than 480 bytes were confirmed.
bool WritePN512(DeviceContext& ctx, size_t index, int oldId, const QString& lastPassword,
                ReaderAccess* access = nullptr);

// Write-all step: writes the unit's record, logging in with the unit record's own password (the
// prompt offers another while it is refused). True on success.
bool WritePN512Unit(DeviceContext& ctx, UnitList& units, size_t index);

// Read step of the search and read-all actions: logs in with the current password (prompt while
// refused) and reads the image into a new settings record; the code table and password go to the
// unit record. A failed read keeps the record the unit had (a default one when none).
bool ReadPN512IntoList(DeviceContext& ctx, UnitList& units, size_t index);

// What "Změnit" must refuse: a lost selection, or a unit that is no PN512 with its record.
std::optional<QString> PN512UnitCheck(const UnitList& units, std::optional<size_t> selected);

} // namespace vesk
