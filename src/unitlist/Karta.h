#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace vesk {

// "Od"/"Do" of a version 2 card without a time restriction.
inline constexpr int32_t kCardNoTime = 65534;

// One entry of a controller's card table. Version 1 uses the type, identifier and name only.
struct TKarta {
    int32_t type = 0;     // version 1: card type code; version 2: access class
    int32_t cardType = 0; // version 2: reader technology code
    int32_t timeFrom = 0; // version 2: minutes after midnight, or kCardNoTime
    int32_t timeTo = 0;
    uint8_t days = 0;              // version 2: bit 0 Monday .. bit 6 Sunday
    std::array<uint8_t, 2> kept{}; // version 2: record bytes 14..15, written back as read
    QString id;                    // hexadecimal identifier
    QString name;                  // owner

    bool operator==(const TKarta&) const = default;
};

} // namespace vesk
