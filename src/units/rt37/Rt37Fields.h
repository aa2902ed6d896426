#pragma once

#include "unitlist/FieldTable.h"
#include "units/rt37/CteckaRT37.h"

namespace vesk {

// The RT37 reader's eight settings in the order of the unit-list file and of the EEPROM image
// (E[1..8], one byte each): keys, ranges, the scale of the two times, the hexadecimal default LED
// and the window's controls and messages.
const FieldTable<TCteckaRT37>& Rt37Fields();

} // namespace vesk
