#pragma once

#include "base/CodeTable.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace vesk {

// The 16-byte maintenance key that grants super mode. The program holds none of its own: it is
// read for every attempt from "SuperMode.txt" in the working directory.
using MaintenanceKey = std::array<uint8_t, 16>;

inline constexpr const char* kSuperModeFileName = "SuperMode.txt";

QString SuperModeKeyPath(); // "SuperMode.txt" in the working directory
bool SuperModeKeyFileExists(const QString& path = SuperModeKeyPath());

// The first line holds 16 integers separated by commas (decimal, or hexadecimal with "$" or "0x");
// the low byte of each is used and fields after the sixteenth are ignored. Fewer fields, or a field
// that is not an integer, give nothing.
std::optional<MaintenanceKey> ParseSuperModeKey(const QByteArray& contents);
// Nothing when the file is missing or unreadable, or its first line is not a key.
std::optional<MaintenanceKey> ReadSuperModeKey(const QString& path = SuperModeKeyPath());

// The 16 response bytes R0..R7, S0..S7 to a unit's challenge (see ArdelFirmwareConstants.h).
std::array<uint8_t, 16> SuperModeChallengeResponse(const MaintenanceKey& key, const LoginKey& challenge);

} // namespace vesk
