/*
 * Converts between UTF-8 bytes and QString without losing bytes that are not UTF-8: each such byte
 * becomes one unit in U+DC80..U+DCFF and is encoded back as that byte. validSequence is the single
 * rule for what counts as valid, shared by the validity check and the decoder, so the two always
 * agree. Every routine copies a leading ASCII run first, and the check also skips ASCII eight
 * bytes at a time.
 */
#include "base/Utf8KeepingBytes.h"

#include <cstring>

namespace vesk {

namespace {
// Only bytes 0x80..0xFF are ever kept, because an ASCII byte always decodes as itself.
constexpr char16_t kKeptByteBase = 0xDC00; // + the byte, for bytes 0x80..0xFF

bool isContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at p (at most n bytes there) and its code point; 0 when the
// bytes are not a valid sequence (overlong forms and encoded surrogates included).
int validSequence(const uint8_t* p, qsizetype n, char32_t& cp) {
    const uint8_t b = p[0];
    int len = 0;
    char32_t min = 0;
    // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5 and above would exceed
    // U+10FFFF, so those bytes are rejected here. Overlong E0 and F0 forms are caught later by the
    // min check.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, min = 0x80, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, min = 0x800, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, min = 0x10000, cp = b & 0x07;
    } else {
        return 0;
    }
    // For a sequence cut at the end, only its lead byte is kept here. The continuation bytes after
    // it are not lead bytes, so each is then kept on its own.
    if (n < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        cp = cp << 6 | (p[i] & 0x3F);
    }
    // For example, ED A0 80 decodes to U+D800, an encoded surrogate. It is rejected, so the three
    // bytes become U+DCED, U+DCA0 and U+DC80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}
} // namespace

bool isUtf8WithoutKeptBytes(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        // Files are mostly ASCII: eight bytes at a time while no high bit is set.
        uint64_t word = 0;
        // memcpy avoids an unaligned 64-bit read, and the mask tests the high bit of all eight
        // bytes at once.
        if (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const int len = validSequence(p + i, n - i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

QString decodeUtf8KeepingBytes(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype ascii = 0;
    while (ascii < n && p[ascii] < 0x80)
        ++ascii;
    // Bytes below 0x80 are the same in Latin-1 and UTF-8, so the fast path is exact.
    if (ascii == n)
        return QString::fromLatin1(bytes.data(), n);

    // One byte gives at most one unit: a kept byte or 1..3-byte sequence yields one unit, and a
    // 4-byte sequence yields two.
    QString out(n, Qt::Uninitialized); // never more UTF-16 units than bytes
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < ascii; ++i)
        *o++ = p[i];
    for (qsizetype i = ascii; i < n;) {
        if (p[i] < 0x80) {
            *o++ = p[i++];
            continue;
        }
        char32_t cp = 0;
        const int len = validSequence(p + i, n - i, cp);
        if (len == 0) {
            *o++ = static_cast<char16_t>(kKeptByteBase + p[i++]);
        } else if (cp >= 0x10000) {
            *o++ = QChar::highSurrogate(cp);
            *o++ = QChar::lowSurrogate(cp);
            i += len;
        } else {
            *o++ = static_cast<char16_t>(cp);
            i += len;
        }
    }
    out.resize(o - reinterpret_cast<const char16_t*>(out.constData()));
    return out;
}

void appendUtf8KeepingBytes(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    qsizetype ascii = 0;
    while (ascii < n && s[ascii] < 0x80)
        ++ascii;
    // A UTF-16 unit takes at most 3 bytes, a surrogate pair 4.
    out.resize(start + ascii + 3 * (n - ascii));
    auto* o = reinterpret_cast<uint8_t*>(out.data()) + start;
    for (qsizetype i = 0; i < ascii; ++i)
        *o++ = static_cast<uint8_t>(s[i]);
    // The buffer already has exactly the right size when every unit was ASCII.
    if (ascii == n)
        return;
    for (qsizetype i = ascii; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            *o++ = static_cast<uint8_t>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<uint8_t>(0xC0 | c >> 6);
            *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            const char32_t cp = QChar::surrogateToUcs4(c, s[++i]);
            *o++ = static_cast<uint8_t>(0xF0 | cp >> 18);
            *o++ = static_cast<uint8_t>(0x80 | (cp >> 12 & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        } else if (c >= kKeptByteBase + 0x80 && c <= kKeptByteBase + 0xFF) {
            *o++ = static_cast<uint8_t>(c - kKeptByteBase);
        } else if (QChar::isSurrogate(c)) {
            *o++ = '?'; // half a pair, as QString::toUtf8() writes it
        } else {
            *o++ = static_cast<uint8_t>(0xE0 | c >> 12);
            *o++ = static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        }
    }
    // Shrinks the buffer from the upper bound to the bytes actually written.
    out.resize(reinterpret_cast<char*>(o) - out.constData());
}

QByteArray encodeUtf8KeepingBytes(QStringView text) {
    QByteArray out;
    appendUtf8KeepingBytes(out, text);
    return out;
}

bool holdsUndecodedBytes(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= kKeptByteBase + 0x80 && c.unicode() <= kKeptByteBase + 0xFF)
            return true;
    return false;
}

} // namespace vesk
