#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Values that the controllers' firmware fixes and the program must send exactly so. The program
// and the simulated controllers read them from here.
namespace vesk::firmware {

// Enciphered door command of a version 1 controller: a 16-byte block of this tag, the argument, a
// second argument 0 and five random bytes, enciphered with the login key in 160 steps.
inline constexpr std::array<uint8_t, 9> kV1DoorCommandTag = {'O', 'T', 'E', 'V', 'R', 'I', 'D', 'V', 'E'};
// Arguments: hold the door open before the cards are written, release it afterwards.
inline constexpr uint8_t kV1DoorHoldOpen = 1;
inline constexpr uint8_t kV1DoorRelease = 8;

// Super mode by challenge (bus and version 2 links): for j = 0..7
//   R[j] = rotl(K[j], p) XOR rotl(C[j], q),  S[j] = rotl(K[8 + j], q) + rotl(C[j], p)  (mod 256)
// with the 16-byte maintenance key K and the unit's 8-byte challenge C.
inline constexpr unsigned kSuperModeRotationP = 3;
inline constexpr unsigned kSuperModeRotationQ = 5;
// The eight bytes after S0..S7 in the 32-byte super-mode request over the bus.
inline constexpr uint8_t kSuperModeFiller = 0;

// Text on a version 1 controller's display, sent over its USB port before a firmware update.
// The controller's command list does not name this command; its firmware takes it as
//   [24, c1 .. c16, sum]
// c1..c16: the text as Latin-1, cut to 16 characters and padded with blanks; sum: the 8-bit sum
// of the 17 bytes before it (like every direct frame). The controller answers with the 2-byte
// status [5, 5] (done).
inline constexpr uint8_t kV1ShowTextCommand = 24;
inline constexpr size_t kV1ShowTextLength = 16;
inline constexpr uint8_t kV1ShowTextPad = ' ';

} // namespace vesk::firmware
