#include "base/TextBytes.h"

#include <QByteArray>

#include <algorithm>

namespace vesk {

namespace {
bool continuationByte(char c) {
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}
} // namespace

void TextToBytes(const QString& text, std::span<uint8_t> slot) {
    const QByteArray bytes = text.toUtf8();
    size_t n = std::min(static_cast<size_t>(bytes.size()), slot.size());
    // A character cut in two would come back as a replacement character.
    while (n > 0 && n < static_cast<size_t>(bytes.size()) &&
           continuationByte(bytes[static_cast<qsizetype>(n)]))
        --n;
    std::fill(slot.begin(), slot.end(), uint8_t{0});
    std::copy_n(bytes.begin(), n, slot.begin());
}

QString TextFromBytes(std::span<const uint8_t> slot) {
    const auto end = std::find(slot.begin(), slot.end(), uint8_t{0});
    return QString::fromUtf8(reinterpret_cast<const char*>(slot.data()), end - slot.begin());
}

} // namespace vesk
