#pragma once

#include <cstdint>
#include <vector>

namespace vesk {

// The EEPROM and FLASH images of one unit while it is read or written; the unit's codec converts
// between them and its settings record.
struct TDevMemory {
    std::vector<uint8_t> eeprom;
    std::vector<uint8_t> flash;
};

} // namespace vesk
