#include "base/FoldedNameIndex.h"

#include "base/Utf8KeepingBytes.h"

#include <QChar>
#include <QString>

#include <algorithm>

namespace vesk {

namespace {
char16_t folded(char16_t c) {
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    return QChar::toCaseFolded(c);
}

bool isAscii(QByteArrayView s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

uint32_t step(uint32_t h, char16_t c) {
    return (h ^ folded(c)) * 16777619u; // FNV-1a
}

// Names differ mostly in their last digits; mixing spreads that over the low bits, which pick the
// slot. The whole of MurmurHash3's finaliser: without its second round the low bits of a table of
// a million slots depend on too few bits of the sum, and the keys of a full controller cluster.
uint32_t finish(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

constexpr uint32_t kSeed = 2166136261u;
} // namespace

uint32_t FoldedNameIndex::hash(QStringView name) {
    uint32_t h = kSeed;
    for (QChar c : name)
        h = step(h, c.unicode());
    return finish(h);
}

uint32_t FoldedNameIndex::hash(QByteArrayView utf8) {
    uint32_t h = kSeed;
    for (char c : utf8) {
        if (static_cast<uint8_t>(c) >= 0x80)
            return hash(decodeUtf8KeepingBytes(utf8)); // as the UTF-16 it stands for
        h = step(h, static_cast<char16_t>(c));
    }
    return finish(h);
}

bool FoldedNameIndex::equal(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && folded(a[i].unicode()) != folded(b[i].unicode()))
            return false;
    return true;
}

bool FoldedNameIndex::equal(QByteArrayView utf8, QStringView b) {
    if (utf8.size() != b.size())
        return !isAscii(utf8) && equal(decodeUtf8KeepingBytes(utf8), b);
    for (qsizetype i = 0; i < b.size(); ++i) {
        const auto c = static_cast<uint8_t>(utf8[i]);
        if (c >= 0x80)
            return equal(decodeUtf8KeepingBytes(utf8), b);
        if (c != b[i].unicode() && folded(c) != folded(b[i].unicode()))
            return false;
    }
    return true;
}

bool FoldedNameIndex::equal(QByteArrayView utf8a, QByteArrayView utf8b) {
    if (!isAscii(utf8a) || !isAscii(utf8b))
        return equal(decodeUtf8KeepingBytes(utf8a), decodeUtf8KeepingBytes(utf8b));
    if (utf8a.size() != utf8b.size())
        return false;
    for (qsizetype i = 0; i < utf8a.size(); ++i)
        if (utf8a[i] != utf8b[i] &&
            folded(static_cast<char16_t>(utf8a[i])) != folded(static_cast<char16_t>(utf8b[i])))
            return false;
    return true;
}

void FoldedNameIndex::reserve(size_t names) {
    size_t slotCount = slots_.empty() ? 16 : slots_.size();
    while (slotCount < 2 * names)
        slotCount *= 2;
    if (slotCount > slots_.size())
        rehash(slotCount);
}

void FoldedNameIndex::rehash(size_t slotCount) {
    std::vector<Slot> old(slotCount);
    old.swap(slots_);
    for (const Slot& s : old) {
        if (s.position < 0)
            continue;
        size_t i = s.hash & mask();
        while (slots_[i].position >= 0)
            i = (i + 1) & mask();
        slots_[i] = s;
    }
}

} // namespace vesk
