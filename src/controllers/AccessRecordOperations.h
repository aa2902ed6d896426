#pragma once

#include "controllers/AccessRecords.h"

#include <cstddef>
#include <cstdint>

namespace vesk {

class DeviceContext;

// Record memory of a version 2 controller by its memory type (`MemSize`): 1 → 128 KiB, 2 → 256 KiB,
// 3 → 512 KiB, anything else 64 KiB.
uint32_t V2RecordMemoryBytes(int memoryType);

// "Přečíst záznamy": empties the unit record's log, then reads the controller's record memory
// over whichever link is open (configurator, the version 1 USB port, the version 2 direct link over
// USB or Bluetooth) and appends every record that is not an empty slot. Stop (the progress window
// closed) ends the read at once and keeps what came; a read that fails part-way keeps it too and
// says how far it got. True when the whole memory was read.
bool ReadAccessRecords(DeviceContext& ctx, size_t index, ControllerVersion version);

// "Smazat záznamy": erases the controller's record memory (super-mode rights; over the USB port
// and the version 2 direct link only with the maintenance key file). Shows the progress window.
bool EraseAccessRecords(DeviceContext& ctx, size_t index, ControllerVersion version);

// Waits out an erase the bus has accepted: the gauge (0..255) follows the larger of the unit's
// progress answers (code 29, 255 − the next byte) and the elapsed time in steps of msPerStep,
// divided by 2^shift; it ends full or when the progress window is closed. True when full.
bool FollowEraseProgress(DeviceContext& ctx, int unit, int msPerStep, int shift);

} // namespace vesk
