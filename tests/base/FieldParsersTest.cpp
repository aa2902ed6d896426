/*
 * Tests the text field parsers that fill fixed-size byte buffers, and the error texts those fields
 * show. Each buffer starts as 0xEE, so every byte a parser writes or leaves alone is visible.
 */
#include "base/FieldParsers.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk {
namespace {

using Bytes = std::vector<uint8_t>;

// parseByteList fills exactly out.size() bytes: empty or missing fields give 0, and values wrap to
// a byte, so 300 gives 44 and -127 gives 0x81; a number too large to parse fails.
TEST(FieldParsers, ByteLists) {
    struct Case {
        const char* text;
        size_t count;
        bool ok;
        Bytes expected; // checked when ok
    } cases[] = {
        {"1,,3", 8, true, {1, 0, 3, 0, 0, 0, 0, 0}},
        {"300", 3, true, {44, 0, 0}},
        {"-1,-127,127", 3, true, {0xFF, 0x81, 0x7F}},
        {" 1 , 2 ,3 ", 3, true, {1, 2, 3}},
        {"1,2,3,4,x", 3, true, {1, 2, 3}}, // fields after the N-th are never read
        {",", 2, true, {0, 0}},
        {"", 3, false, {}},
        {"1,x,3", 3, false, {}},
        {"1 2", 3, false, {}},
        {"1.5", 3, false, {}},
        {"99999999999", 1, false, {}},
    };
    for (const auto& c : cases) {
        Bytes out(c.count, 0xEE);
        EXPECT_EQ(parseByteList(QString::fromUtf8(c.text), out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.expected) << c.text;
        }
    }
}

// parseHexMessage ignores blanks and line breaks, the fourth byte must equal the number of bytes,
// and the rest of the buffer is zeroed. Seven pairs with a length of six, a message longer than
// the buffer, or one without a fourth byte give BadLength; a lone last digit still makes a byte.
TEST(FieldParsers, HexMessages) {
    struct Case {
        const char* text;
        size_t capacity;
        HexMessageResult result;
        Bytes expected; // checked when Ok
    } cases[] = {
        {"01 02 03 06 05 06", 16, HexMessageResult::Ok, {1, 2, 3, 6, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"010203060506", 8, HexMessageResult::Ok, {1, 2, 3, 6, 5, 6, 0, 0}},
        {"aabbcc06ddee", 6, HexMessageResult::Ok, {0xAA, 0xBB, 0xCC, 6, 0xDD, 0xEE}},
        {"", 16, HexMessageResult::Ok, Bytes(16, 0)},
        {"0102030705", 16, HexMessageResult::BadLength, {}},
        {"01020306050607", 16, HexMessageResult::BadLength, {}},  // seven pairs, length says six
        {"0102030805060708", 7, HexMessageResult::BadLength, {}}, // longer than the buffer
        {"01 02 03 06 05 0", 16, HexMessageResult::Ok, {1, 2, 3, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"01 02 03\r\n06 05 06", 6, HexMessageResult::Ok, {1, 2, 3, 6, 5, 6}},
        {"01 0G 03 06 05 06", 16, HexMessageResult::BadHex, {}},
        {"0102", 2, HexMessageResult::BadLength, {}}, // no length byte at all
        {"01020306050", 0, HexMessageResult::BadLength, {}},
    };
    for (const auto& c : cases) {
        Bytes buffer(c.capacity, 0xEE);
        EXPECT_EQ(parseHexMessage(QString::fromUtf8(c.text), buffer), c.result) << c.text;
        if (c.result == HexMessageResult::Ok) {
            EXPECT_EQ(buffer, c.expected) << c.text;
        }
    }
}

// parseDigitString needs exactly out.size() characters; a wrong length leaves out untouched, while
// a non-digit is written as 255 and the digits around it are still stored.
TEST(FieldParsers, DigitStrings) {
    Bytes out(6, 0xEE);
    EXPECT_EQ(parseDigitString(u"123456", out), DigitStringResult::Ok);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4, 5, 6}));

    EXPECT_EQ(parseDigitString(u"12A456", out), DigitStringResult::NotDigit);
    EXPECT_EQ(out, (Bytes{1, 2, 255, 4, 5, 6}));

    // Characters below '0' are not digits either (they must not wrap to large byte values).
    EXPECT_EQ(parseDigitString(u"12 /56", out), DigitStringResult::NotDigit);
    EXPECT_EQ(out, (Bytes{1, 2, 255, 255, 5, 6}));

    out.assign(6, 0xEE);
    EXPECT_EQ(parseDigitString(u"12345", out), DigitStringResult::BadLength);
    EXPECT_EQ(out, Bytes(6, 0xEE));
    EXPECT_EQ(parseDigitString(u"1234567", out), DigitStringResult::BadLength);
}

// Each builder puts the field name and its limits into a fixed text; the hex one picks its ending
// by the result.
TEST(FieldParsers, Messages) {
    EXPECT_EQ(rangeErrorText("Oznamovat", "0", "255"), QStringLiteral("Chyba - Oznamovat (0-255)"));
    EXPECT_EQ(signedByteListErrorText("Změna LED", 3),
              QStringLiteral("Chyba Změna LED (max 3 hodnot -127 až 127 oddělených čárkami)"));
    EXPECT_EQ(byteListErrorText("Zařízení", 8),
              QStringLiteral("Chyba Zařízení (max 8 hodnot 0 až 255 oddělených čárkami)"));
    EXPECT_EQ(hexMessageErrorText("Zpráva", HexMessageResult::BadHex), QStringLiteral("Chyba Zpráva (hex)"));
    EXPECT_EQ(hexMessageErrorText("Zpráva", HexMessageResult::BadLength),
              QStringLiteral("Chyba Zpráva (délka)"));
    EXPECT_EQ(digitStringErrorText("PIN", 6), QStringLiteral("PIN musí mít 6 znaků"));
}

} // namespace
} // namespace vesk
