/*
 * Checks the simulated flash memory. Erased bytes read 0xFF, and programming can only clear bits.
 * Erase sets a range back to 0xFF, and bytes written past the end are dropped.
 */
#include "sim/FlashMemory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies n bytes out of the memory image, starting at from.
Bytes slice(const FlashMemory& f, size_t from, size_t n) {
    return Bytes(f.bytes().begin() + static_cast<ptrdiff_t>(from),
                 f.bytes().begin() + static_cast<ptrdiff_t>(from + n));
}

TEST(FlashMemory, ErasedReadsAllOnesAndProgrammingStores) {
    FlashMemory f(256, 64);
    EXPECT_TRUE(std::all_of(f.bytes().begin(), f.bytes().end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(f.program(10, Bytes{0x12, 0x00, 0xFE}), 3u);
    EXPECT_EQ(slice(f, 9, 5), (Bytes{0xFF, 0x12, 0x00, 0xFE, 0xFF}));
}

TEST(FlashMemory, ProgrammingWithoutEraseOnlyClearsBits) {
    const struct {
        uint8_t old, data, stored;
    } cases[] = {
        {0xFF, 0x5A, 0x5A}, // erased: the data as it is
        {0xF0, 0x3C, 0x30}, // programmed: old AND new
        {0x00, 0xFF, 0x00}, // no bit comes back without an erase
        {0x81, 0x81, 0x81}, // the same data again changes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.old) << " then " << int(c.data));
        FlashMemory f(16, 16);
        // On fresh, erased memory, load leaves exactly old in the byte, so program then works
        // against that value.
        f.load(3, Bytes{c.old});
        f.program(3, Bytes{c.data});
        EXPECT_EQ(f.at(3), c.stored);
    }
}

TEST(FlashMemory, EraseRestoresOnlyItsRange) {
    FlashMemory f(256, 64);
    f.program(0, Bytes(256, 0x00));
    // The second argument is the end, not a length: bytes 64 to 127 are erased, and byte 128 keeps
    // its zero.
    f.erase(64, 128);
    EXPECT_EQ(f.at(63), 0x00);
    EXPECT_EQ(slice(f, 64, 64), Bytes(64, 0xFF));
    EXPECT_EQ(f.at(128), 0x00);
    // With 64-byte pages, address 130 lies in the page that starts at 128.
    EXPECT_EQ(f.pageStart(130), 128u);
    // Programming after the erase stores the new data unharmed.
    f.program(64, Bytes{0xA5, 0x5A});
    EXPECT_EQ(slice(f, 64, 2), (Bytes{0xA5, 0x5A}));
    f.eraseAll();
    EXPECT_EQ(slice(f, 0, 256), Bytes(256, 0xFF));
}

TEST(FlashMemory, BytesPastTheEndAreLost) {
    FlashMemory f(16, 16);
    // Only bytes 14 and 15 fit in the 16 bytes, so program reports 2.
    EXPECT_EQ(f.program(14, Bytes{1, 2, 3, 4}), 2u);
    EXPECT_EQ(slice(f, 14, 2), (Bytes{1, 2}));
    EXPECT_EQ(f.program(16, Bytes{1}), 0u);
    // Reading past the end gives the erased value.
    EXPECT_EQ(f.at(99), 0xFF);
    f.erase(8, 1000); // clipped, no harm
    EXPECT_EQ(f.at(14), 0xFF);
}

} // namespace
} // namespace vesk::sim
