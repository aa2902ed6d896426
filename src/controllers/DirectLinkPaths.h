#pragma once

#include "link/ArdelDirectLink.h"

#include <cstddef>

namespace vesk {

class DeviceContext;

// The shell's paths for an Ardel 2015 controller reached directly (its USB port, AdapterKind 5)
// or by Bluetooth (AdapterKind 6). The search, login, write-all and end-of-configuration
// operations call these for those adapter kinds.

// Login over the direct link to the required level.
bool GetRightsDirect(DeviceContext& ctx, size_t index, int requiredLevel);
// Super-mode attempt over the direct link (kind 5, or kind 6 with a type-50 unit).
bool EnterSuperModeDirect(DeviceContext& ctx, size_t index);
// Step-by-step search with the Ardel 2015 USB port: the list becomes that one controller; true
// when it was identified and read.
bool StepSearchArdel2015Usb(DeviceContext& ctx);
// Bluetooth search of the unit list (kind 6); true when every controller found was read.
bool BluetoothSearch(DeviceContext& ctx);
// End configuration of all units for kinds 5 and 6.
void EndConfigAllUnitsDirect(DeviceContext& ctx);
// Write all units for kind 5 (the selected controller, or the first); true when every part asked
// for was written.
bool WriteAllUnitsArdel2015Usb(DeviceContext& ctx);

// --- For the Ardel 2015 window and the firmware update -----------------------------------------

// The direct link over the context's open link; over Bluetooth a failed slot read re-initialises
// the link to the record's controller (ReinitialiseBluetooth).
ArdelLink ArdelLinkFor(DeviceContext& ctx, size_t index);
// Bluetooth re-initialisation before a direct request: with AdapterKind 6 and a type-50 record,
// ArdelInit; when that fails, close the socket, connect to the record's address again and run
// ArdelInit once more. True when the controller answers (always true for other links).
bool ReinitialiseBluetooth(DeviceContext& ctx, size_t index);
// Opening a listed unit with AdapterKind 6: the socket is closed, and for an Ardel 2015 unit a
// new one is connected to its Bluetooth address. True when connected.
bool ConnectUnitBluetooth(DeviceContext& ctx, size_t index);
// The same in the two steps of the main window: before the unit is loaded into its window
// (close the socket) and after (connect an Ardel 2015 unit). Nothing happens unless AdapterKind is 6.
void BluetoothBeforeOpenUnit(DeviceContext& ctx, size_t index);
bool BluetoothAfterOpenUnit(DeviceContext& ctx, size_t index);
// The main window closes: the socket goes (AdapterKind 6).
void BluetoothClose(DeviceContext& ctx);
// The controller's card slots 0..count-1 (32 bytes at 1024 + 32 i) over whichever link is open:
// the direct link (AdapterKind 5, or 6 for a type-50 record) with ArdelReadCards; through the
// configurator with the memory read of the transfer loops, deciphered when the access level has
// bit 7 set, and after a slot that fails 5 times a new login at level 3 (with StopCB) and one
// more try. Slots whose first byte is 0xFF hold no card and are left out.
ArdelSlotRead ReadArdel2015Cards(DeviceContext& ctx, size_t index, int count);
// The record slots of the memory type over the direct link (ArdelReadRecords).
ArdelSlotRead ReadArdel2015Records(DeviceContext& ctx, size_t index, int memoryType);
// The window's end of configuration over the direct link: Bluetooth re-initialisation, purge
// (USB), short command 5 with value 0; the access level becomes 0.
void EndConfigDirect(DeviceContext& ctx, size_t index);

} // namespace vesk
