#pragma once

#include <array>
#include <cstdint>

namespace vesk {

// The 256-byte code table that keys the byte cipher of every unit.
using CodeTable = std::array<uint8_t, 256>;

// The login key: the 8-byte random number a unit sends in its challenge.
using LoginKey = std::array<uint8_t, 8>;

} // namespace vesk
