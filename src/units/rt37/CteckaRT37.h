#pragma once

#include "unitlist/TypeSettings.h"
#include "link/UnitTypes.h"

#include <cstdint>

namespace vesk {

// Settings of an RT37 reader: its whole configuration, one EEPROM byte per field. The unit has no
// password and no code table.
struct TCteckaRT37 : TypeSettingsOf<TCteckaRT37, UnitRT37> {
    int32_t TargetID = 7;     // unit that is notified ("Oznamovat")
    int32_t CasZakmitu = 50;  // input bounce time
    int32_t Config1 = 0;      // Rt37Flag bits
    int32_t AutoOpen = 0;     // tenths of a second, 0 = off
    int32_t CasRele = 0;      // relay time, tenths of a second
    int32_t sndAutoOpen = 17; // sound numbers
    int32_t sndOpen = 4;
    int32_t DefaultLED = 0; // bit 0 red, bit 1 blue, bit 2 green; any byte allowed

    bool operator==(const TCteckaRT37&) const = default;
};

enum Rt37Flag : int32_t {
    Rt37AIsInput = 1,
    Rt37BIsInput = 2,
    Rt37AutoOpenA = 4,
    Rt37AutoOpenB = 8,
    Rt37GlobalCard = 16,
};

} // namespace vesk
