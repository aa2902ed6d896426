#pragma once

#include <QString>

#include <cstddef>

namespace vesk {

class DeviceContext;

// The one-shot commands of the version 1 controller window ("Existuje", "SuperMode", the erases)
// over whichever adapter is open. Each shows its own messages and returns its success.

// Firmware dated before this speaks an older protocol (dates compare as Y × 384 + M × 32 + D).
inline constexpr int kV1OldestFirmwareDay = 13, kV1OldestFirmwareMonth = 8, kV1OldestFirmwareYear = 2012;
bool V1FirmwareDateSupported(int day, int month, int year);

// "Existuje": through the configurator the unit check of the bus (type 39, "Přístupový systém
// Vesk") and then its firmware date; on the controller's USB port the version command, whose text
// is shown ("Přístupový systém verze Verze:d.m.yyyy"). Firmware that is too old is named.
bool CheckV1Existence(DeviceContext& ctx, size_t index);

// "SuperMode": the maintenance key of "SuperMode.txt" over the bus or the USB port; a refusal
// shows "Nemáte oprávnění". Without a ready link the selected adapter is opened first.
bool V1SuperModeCommand(DeviceContext& ctx, size_t index);

// "Smazat záznamy": over the bus super mode must be granted, then the erase request (answer 7)
// with the progress window following the unit's reports (answer 29) and the elapsed time; over
// the USB port the command-14 erase, only with "SuperMode.txt".
bool EraseV1RecordsCommand(DeviceContext& ctx, size_t index);

// "Smazat karty": empties the controller's card table on its USB port (command 4, as before a card
// write). Only on the USB port.
bool EraseV1CardsCommand(DeviceContext& ctx, size_t index);

// The configurator or the controller's USB port; otherwise "Vyberte kompatibilní hardware".
bool RequireV1Adapter(DeviceContext& ctx);

// Opens the selected adapter when no link is ready; "Chyba USB rozhraní" when that fails.
bool EnsureV1Link(DeviceContext& ctx);

} // namespace vesk
