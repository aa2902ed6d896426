/*
 * Tests the INI text helpers for byte buffers, signed byte lists and the code table. parseHexText
 * fills a fixed-size buffer from hex text, continues with the default text and pads with zeros.
 * readByteList fills an eight-slot list from comma-separated text. codeTableText and
 * parseCodeTable convert the whole table in both directions.
 */
#include "unitlist/IniKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk {
namespace {

std::vector<uint8_t> hexBytes(const char* text, const char* def, size_t n) {
    // The 0xEE prefill appears in no expected result, so each case shows that every byte was
    // overwritten.
    std::vector<uint8_t> out(n, 0xEE);
    parseHexText(QString::fromUtf8(text), QString::fromUtf8(def), out);
    return out;
}

// The text is used first and the default supplies only the digits past the text's length: "01"
// with default "0202020202" reads 01 020202, giving {1, 2, 2, 2}, and "1" with "00" reads 10,
// giving {0x10, 0x00}.
TEST(IniKeys, HexTakesMissingTailFromDefaultThenPadsWithZeros) {
    using B = std::vector<uint8_t>;
    struct Case {
        const char* text;
        const char* def;
        size_t n;
        B expected;
    } cases[] = {
        {"0A0B", "00", 3, {0x0A, 0x0B, 0x00}},
        {"1", "00", 2, {0x10, 0x00}},          // "1" + tail "0"
        {"", "0202020202", 4, {2, 2, 2, 2}},   // empty text: the default
        {"01", "0202020202", 4, {1, 2, 2, 2}}, // the default supplies the rest
        {"ab", "", 2, {0xAB, 0x00}},           // lower case accepted
        {"G1FF", "00", 3, {0x00, 0xFF, 0x00}}, // bad pair gives 0
        {"0102030405", "00", 2, {0x01, 0x02}}, // longer than the buffer: cut
        {"A", "", 1, {0xA0}},                  // odd digit count
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexBytes(c.text, c.def, c.n), c.expected) << c.text << " / " << c.def;

    const uint8_t bytes[] = {0x00, 0xAB, 0x7F};
    // hexText writes two upper-case digits per byte.
    EXPECT_EQ(hexText(bytes), "00AB7F");
}

// Each comma field must be an integer from -128 to 127; empty, out-of-range or non-numeric fields
// give 0, slots with no field become 0, and fields past the eighth are dropped.
TEST(IniKeys, ByteListFieldsThatAreNotSmallNumbersGiveZero) {
    using L = std::vector<int8_t>;
    struct Case {
        const char* text;
        L expected;
    } cases[] = {
        {"1,2,3,4,5,6,7,8", {1, 2, 3, 4, 5, 6, 7, 8}},          {"1,2,,4", {1, 2, 0, 4, 0, 0, 0, 0}},
        {"-128,127,128,x,-129", {-128, 127, 0, 0, 0, 0, 0, 0}}, {"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"9,8,7,6,5,4,3,2,1", {9, 8, 7, 6, 5, 4, 3, 2}},
    };
    for (const Case& c : cases) {
        // The 99 prefill shows that readByteList writes all eight slots.
        L out(8, 99);
        readByteList(QString::fromUtf8(c.text), out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
    const int8_t values[] = {4, -1, 0};
    EXPECT_EQ(byteListText(values), "4,-1,0");
}

TEST(IniKeys, CodeTableTextRoundTripsAndShortTextsPad) {
    // Filling with 255-i makes every byte differ, so the text starts FFFEFD.
    CodeTable t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(255 - i);
    const QString text = codeTableText(t);
    // 512 characters at two per byte: a table of 256 bytes.
    EXPECT_EQ(text.size(), 512);
    EXPECT_TRUE(text.startsWith("FFFEFD"));
    EXPECT_EQ(parseCodeTable(text), t);

    // A short text fills the first bytes and zeros the rest; a text that is too long is cut, so
    // the extra 1234 leaves the table unchanged.
    const CodeTable shortOne = parseCodeTable("0102030405");
    EXPECT_EQ(shortOne[4], 5);
    EXPECT_EQ(shortOne[5], 0);
    EXPECT_EQ(parseCodeTable(text + "1234"), t);
}

} // namespace
} // namespace vesk
