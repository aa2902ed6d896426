#pragma once

#include <cstdint>
#include <span>

namespace vesk {

// Every random byte the program sends or stores (filler bytes of enciphered blocks, new code
// tables, the simulator's challenges) comes from the system's cryptographic generator through
// this one function.
void FillSecureRandom(std::span<uint8_t> out);

} // namespace vesk
