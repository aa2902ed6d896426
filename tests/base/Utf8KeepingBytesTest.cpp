/*
 * Tests a UTF-8 decoding that keeps undecodable bytes inside the QString, so that encoding gives
 * back the exact original bytes. Each case checks byte validity, whether the text carries kept
 * bytes, equality with QString::fromUtf8 for valid input, and the byte-exact round trip.
 */
#include "base/Utf8KeepingBytes.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(Utf8KeepingBytes, ValidTextDecodesAsUtf8AndOtherBytesComeBackUnchanged) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"ASCII", "tamprel", true},
        {"Czech", "\xC4\x8Cte\xC4\x8Dka", true},
        {"outside the BMP", "\xF0\x9F\x94\x91", true},
        {"Latin-2 letters", "t\xE1mprel\xC8", false},
        {"cut sequence at the end", "abc\xC4", false},
        {"overlong form of '/'", "\xC0\xAF", false},
        {"encoded surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lone continuation bytes", "\x80\xBF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = decodeUtf8KeepingBytes(c.bytes);
        EXPECT_EQ(isUtf8WithoutKeptBytes(c.bytes), c.valid);
        EXPECT_EQ(holdsUndecodedBytes(text), !c.valid);
        if (c.valid) {
            EXPECT_EQ(text, QString::fromUtf8(c.bytes));
        }
        // The round trip must also hold for the invalid rows: overlong, surrogate, cut and
        // out-of-range sequences.
        EXPECT_EQ(encodeUtf8KeepingBytes(text), c.bytes);
    }
}

// Text that was typed rather than decoded, including a lone high surrogate, is encoded exactly as
// QString::toUtf8 encodes it.
TEST(Utf8KeepingBytes, EncodingTypedTextIsUtf8) {
    const QString typed = QStringLiteral("Čtečka 🔑 – vchod");
    EXPECT_EQ(encodeUtf8KeepingBytes(typed), typed.toUtf8());
    QString halfPair = QStringLiteral("a");
    halfPair += QChar(0xD800);
    EXPECT_EQ(encodeUtf8KeepingBytes(halfPair), halfPair.toUtf8());
}

} // namespace
} // namespace vesk
