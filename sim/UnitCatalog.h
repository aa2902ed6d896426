#pragma once

#include "sim/UnitFirmware.h"

#include <memory>

namespace vesk::sim {

// Memory sizes of a unit type; the installation file may override each.
struct UnitLayout {
    size_t eeprom = 64;
    size_t flash = 0;
    size_t memory = 0;  // 32-bit addressed memory (code table, configuration, cards)
    size_t records = 0; // access records
    size_t config = 0;  // configuration blocks (bus commands 39/40)
};

// Per unit type: the memory layout, traits and default contents, and the firmware class.
// A unit type with commands of its own adds its class here (makeFirmware) and nowhere else.
UnitLayout defaultLayout(int type);
UnitTraits defaultTraits(int type);
// Factory contents of a fresh unit: EEPROM byte 0 = the ID, the code table where the type
// keeps it, erased records, and type-specific defaults.
void fillFactoryImages(UnitSetup& setup, const Bytes& codeTable);
std::unique_ptr<UnitFirmware> makeFirmware(UnitSetup setup);

} // namespace vesk::sim
