#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace vesk::sim {

using MaintenanceKeyBytes = std::array<uint8_t, 16>;

// The maintenance key every simulated controller holds unless told otherwise, so that one
// "SuperMode.txt" serves the whole simulated installation. A setting of the simulated firmware, not
// a key of the program (which holds none).
inline constexpr MaintenanceKeyBytes kSimMaintenanceKey = {7,  13,  42, 99, 128, 200, 3,  77,
                                                           18, 250, 61, 5,  190, 33,  88, 144};

// The first line of a "SuperMode.txt" that holds the key: 16 decimal numbers joined by commas.
inline QString maintenanceKeyText(const MaintenanceKeyBytes& key) {
    QString out;
    for (size_t i = 0; i < key.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QString::number(key[i]);
    }
    return out;
}

} // namespace vesk::sim
