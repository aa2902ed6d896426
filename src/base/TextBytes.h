#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace vesk {

// Texts in fixed slots of unit images (passwords, names).

// The text's bytes (UTF-8, with the bytes a file held that were not UTF-8 kept as they were), as
// many as fit the slot; the rest of the slot is zero. A text that fills the slot exactly has no
// terminating zero. The bytes are cut where the slot ends, as a login cuts a password: the unit
// must hold the bytes the PC logs in with.
void TextToBytes(const QString& text, std::span<uint8_t> slot);
// The slot's bytes up to the first zero (the whole slot when there is none) as UTF-8; bytes that
// are not (a character cut at the end of the slot) are kept, so that writing the text back gives
// the same bytes.
QString TextFromBytes(std::span<const uint8_t> slot);

} // namespace vesk
