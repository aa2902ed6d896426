#pragma once

#include "base/CodeTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

namespace vesk {

// The units' byte cipher ("LVF"), keyed by a code table and a short key that is read cyclically.
// A block is passed over in `steps` byte steps; every step changes the byte at the current position
// and transforms the byte of the step before by an operation that the new byte selects. The units'
// firmware counts positions in bytes, so blocks and keys are at most 255 bytes long. An empty key or
// block leaves the block as it is.
void EncipherBlock(const CodeTable& table, std::span<const uint8_t> key, std::span<uint8_t> block, int steps);
// Undoes EncipherBlock with the same table, key and step count. Blocks of an even length of 4 or
// more always come back; some odd-length blocks do not (see EncipherRedrawing).
void DecipherBlock(const CodeTable& table, std::span<const uint8_t> key, std::span<uint8_t> block, int steps);

using CipherKeys = std::initializer_list<std::span<const uint8_t>>;

// Blocks keyed twice (first the login key, then a key that travels with the data): the keys are
// applied in the given order and undone in the reverse order.
void EncipherBlockKeys(const CodeTable& table, CipherKeys keys, std::span<uint8_t> block, int steps);
void DecipherBlockKeys(const CodeTable& table, CipherKeys keys, std::span<uint8_t> block, int steps);

// True when deciphering `enciphered` with the keys (in reverse order) gives `plain` back.
bool DeciphersBack(const CodeTable& table, CipherKeys keys, std::span<const uint8_t> plain,
                   std::span<const uint8_t> enciphered, int steps);

// For blocks whose random bytes the program chooses itself: the peer deciphers by the book, and
// for some odd block lengths that loses a byte on some contents. So the block is built by `draw`
// (fresh random bytes each time; it may also refresh random key bytes, which are read after each
// draw), enciphered, checked by deciphering it here, and drawn again until it comes back. Returns
// the number of attempts used, or 0 when none of maxAttempts came back (the block then holds the
// last attempt). The chance that one attempt fails is about one in three at worst.
constexpr int kMaxCipherRedraws = 64;
int EncipherRedrawing(const CodeTable& table, CipherKeys keys, std::span<uint8_t> block, int steps,
                      const std::function<void(std::span<uint8_t> plain)>& draw,
                      int maxAttempts = kMaxCipherRedraws);

// The password as the units compare it: the bytes of its UTF-8 text, cut to 16, padded with zeros.
std::array<uint8_t, 16> PasswordBytes16(const QString& password);

// Step counts of the uses of the cipher.
constexpr int kLoginSteps = 160;       // password block and enciphered commands: 16 bytes, 10 passes
constexpr int kThreePassSteps16 = 48;  // controller configuration pieces, card and record halves
constexpr int kThreePassSteps32 = 96;  // 32-byte images and version 2 records
constexpr int kThreePassSteps48 = 144; // chip data

// The login response: the password block (zero-padded) enciphered with the unit's challenge.
std::array<uint8_t, 16> LoginResponseBlock(const CodeTable& table, const LoginKey& challenge,
                                           const QString& password);
// The readers' login response: the password padded with random bytes instead of zeros.
std::array<uint8_t, 16> ReaderLoginResponseBlock(const CodeTable& table, const LoginKey& challenge,
                                                 const QString& password);

} // namespace vesk
