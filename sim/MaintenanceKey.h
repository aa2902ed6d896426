#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace vesk::sim {

using SimMaintenanceKey = std::array<uint8_t, 16>;

// The key that "SuperMode.txt" must hold for the simulated controllers. A simulator setting (an
// installation file may give each controller another), not a key of the program.
inline constexpr SimMaintenanceKey kDefaultMaintenanceKey = {7,  13,  42, 99, 128, 200, 3,  77,
                                                             18, 250, 61, 5,  190, 33,  88, 144};

// The first line of a "SuperMode.txt" that holds the key: 16 decimal numbers separated by commas.
QString maintenanceKeyLine(const SimMaintenanceKey& key);

// Whether 16 bytes answer a controller's 8-byte challenge C for the key K. The controllers expect,
// for j = 0..7, byte j = (K[j] rotated left by 3) XOR (C[j] rotated left by 5) and byte 8 + j =
// (K[8 + j] rotated left by 5) + (C[j] rotated left by 3), modulo 256. Worked out here on its own,
// so that a slip in the program's answer shows as a refused super mode.
bool AnswersSuperModeChallenge(const SimMaintenanceKey& key, std::span<const uint8_t, 8> challenge,
                               std::span<const uint8_t> answer);

} // namespace vesk::sim
