#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace vesk::sim {

using SimMaintenanceKey = std::array<uint8_t, 16>;

// The key that "SuperMode.txt" must hold for the simulated controllers. A simulator setting (an
// installation file may give each controller another), not a key of the program.
inline constexpr SimMaintenanceKey kDefaultMaintenanceKey = {7,  13,  42, 99, 128, 200, 3,  77,
                                                             18, 250, 61, 5,  190, 33,  88, 144};

// The first line of a "SuperMode.txt" that holds the key: 16 decimal numbers separated by commas.
QString maintenanceKeyLine(const SimMaintenanceKey& key);

} // namespace vesk::sim
