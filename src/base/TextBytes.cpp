/*
 * Writes a text into a fixed byte slot and reads it back, using the byte-keeping UTF-8 encoder and
 * decoder so that bytes which are not UTF-8 survive the round trip.
 */
#include "base/TextBytes.h"

#include "base/Utf8KeepingBytes.h"

#include <QByteArray>

#include <algorithm>

namespace vesk {

void TextToBytes(const QString& text, std::span<uint8_t> slot) {
    const QByteArray bytes = encodeUtf8KeepingBytes(text);
    const size_t n = std::min(static_cast<size_t>(bytes.size()), slot.size());
    // The whole slot is zeroed before copying, so a shorter text leaves no earlier bytes behind.
    std::fill(slot.begin(), slot.end(), uint8_t{0});
    std::copy_n(bytes.begin(), n, slot.begin());
}

QString TextFromBytes(std::span<const uint8_t> slot) {
    // The first zero byte ends the text, and without one the whole slot is read.
    const auto end = std::find(slot.begin(), slot.end(), uint8_t{0});
    return decodeUtf8KeepingBytes(
        QByteArrayView(reinterpret_cast<const char*>(slot.data()), end - slot.begin()));
}

} // namespace vesk
