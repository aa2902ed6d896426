#pragma once

#include "unitlist/Karta.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace vesk {

class DeviceContext;

// Device work of the version 1 controller over whichever adapter is open: the configurator (the
// bus) or the controller's own USB port. Each returns the operation's success; the messages of a
// failure have been shown. The caller shows the progress window.

// Card slots of the controller (bus: memory size / 32; USB: the version reply); 0 when unknown.
int ReadV1Capacity(DeviceContext& ctx, size_t index);

// The configuration block into the unit record.
bool ReadV1Settings(DeviceContext& ctx, size_t index);

enum class V1SettingsWrite {
    Written,
    // Enciphered link: only bytes 0..7 went; password and description stay as they were.
    NumbersOnly,
    // DevID 0: the settings were never loaded, nothing was sent (counts as success for the batch).
    NotLoaded,
    Failed,
};
V1SettingsWrite WriteV1Settings(DeviceContext& ctx, size_t index);
// What the user is told after a write that did not send everything; empty for a full write.
QString V1SettingsWriteNote(V1SettingsWrite outcome);

// The card table into the unit record (cards read so far stay when it stops half-way).
bool ReadV1Cards(DeviceContext& ctx, size_t index);
// The unit record's cards into the controller. With openDoor the door is held open meanwhile
// (bus only). A table larger than the capacity is refused before anything is sent.
bool WriteV1Cards(DeviceContext& ctx, size_t index, bool openDoor = false);

// The message of an operation that needs the configurator or the USB port.
inline constexpr const char* kV1IncompatibleHardware = "Vyberte kompatibilní hardware";

} // namespace vesk
