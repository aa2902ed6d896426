#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace vesk {

// Texts in fixed slots of unit images (passwords, names).

// The text's UTF-8 bytes, as many as fit the slot without cutting a character in two; the rest of
// the slot is zero. A text that fills the slot exactly has no terminating zero.
void TextToBytes(const QString& text, std::span<uint8_t> slot);
// The slot's bytes up to the first zero (the whole slot when there is none), as UTF-8.
QString TextFromBytes(std::span<const uint8_t> slot);

} // namespace vesk
