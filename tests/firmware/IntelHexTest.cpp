/*
 * Checks the Intel HEX loader against device layouts: which files it refuses whole and with which
 * error, and how data, segment, linear and end records place bytes in the program image or the
 * second region. It also checks how the data end is bounded, and how a loaded image is cut into
 * bootloader blocks, both by byte address and against an Ardel 2015 bootloader's word-address
 * range. The remaining tests cover reading from a file on disk and picking a device by its
 * selection text. Sizes come from the firmware device table through layoutOf, so each number here
 * is that device's.
 */
#include "firmware/IntelHex.h"
#include "firmware/FirmwareBootloaders.h"

#include "support/FirmwareTestHex.h"
#include "support/QtPrint.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using namespace test;

// Layout of the device the firmware table lists for a target; the loader tests take their sizes
// and limits from here.
const FirmwareLayout& layoutOf(FirmwareTarget t) {
    return FirmwareDeviceFor(t).layout;
}

TEST(LoadHex, RejectsMalformedFilesAsAWhole) {
    const QByteArray good = HexData(0x0000, Ramp(16));
    QByteArray badSum = good;
    // The character three from the end is the checksum's last digit, just before "\r\n". A '0'
    // becomes '1' and anything else becomes '0', so the digit always changes and the sum no longer
    // matches.
    badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        QByteArray text;
        QString error;
    };
    // Runs off the image: linear base 0x10000 plus 0xFFF8 gives 0x1FFF8, and 16 bytes end at
    // 0x20008, past this layout's 0x20000-byte image; that is a format error, not a wrong-device
    // error. The EEPROM case likewise ends at 0xF8 + 16 = 0x108, past the 256-byte second region.
    // Only an end record, or only EEPROM data, reports no data; an empty file is a format error.
    const Case cases[] = {
        {"checksum", badSum + HexEnd(), kHexFormatError},
        {"checksum after good data", good + badSum + HexEnd(), kHexFormatError},
        {"unknown character", ":10000000G0" + good.mid(11), kHexFormatError},
        {"punctuation read by its low bits elsewhere", ":1000000/" + good.mid(9), kHexFormatError},
        {"no colon", good.mid(1) + HexEnd(), kHexFormatError},
        {"odd digit count", good.left(good.size() - 3) + "\r\n" + HexEnd(), kHexFormatError},
        {"length byte larger than the line", ":1100000000" + good.mid(11) + HexEnd(), kHexFormatError},
        {"shorter than a record", ":00000001\r\n", kHexFormatError},
        {"no end record (cut short)", good, kHexFormatError},
        {"unknown record type", HexRecord(6, 0, {1}) + good + HexEnd(), kHexFormatError},
        {"segment record of one byte", HexRecord(2, 0, {1}) + good + HexEnd(), kHexFormatError},
        {"linear record of three bytes", HexRecord(4, 0, {0, 0, 0}) + good + HexEnd(), kHexFormatError},
        {"runs off the image", HexLinear(0x0001) + HexData(0xFFF8, Ramp(16)) + HexEnd(), kHexFormatError},
        {"runs off the EEPROM", HexLinear(0x00F0) + HexData(0x00F8, Ramp(16)) + HexEnd(), kHexFormatError},
        {"only an end record", HexEnd(), kHexNoData},
        {"only EEPROM data", HexLinear(0x00F0) + HexData(0, Ramp(16)) + HexEnd(), kHexNoData},
        {"empty file", QByteArray(), kHexFormatError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareImage image;
        // A sentinel the loader never produces itself, so the check below can see whether a
        // failing call wrote to the image.
        image.lowest = 1234;
        EXPECT_EQ(LoadHex(c.text, layoutOf(FirmwareTarget::ArdelV1), image), c.error);
        EXPECT_EQ(image.lowest, 1234u) << "a bad file leaves the caller's image alone";
    }
}

TEST(LoadHex, PlacesDataByRecordTypeAndRegion) {
    // Program data at 0x100, a gap, data at 0x1F000 (segment 0x1000 + linear 0x10000 - 0x1000),
    // EEPROM data at 0xF00010, data at 0x300000 and start addresses that mean nothing here.
    const QByteArray text = HexData(0x0100, Ramp(16, 0x10)) +     //
                            HexSegment(0x1000) +                  // base 0x10000
                            HexData(0xF000, Ramp(8, 0x80)) +      // 0x1F000
                            HexSegment(0) + HexLinear(0x00F0) +   //
                            HexData(0x0010, {0xAA, 0xBB}) +       // EEPROM 0x10
                            HexData(0x0020, {0xCC}) +             // EEPROM 0x20
                            HexLinear(0x0030) + HexData(0, {1}) + // ignored
                            HexRecord(3, 0, {0, 0, 0, 0}) + HexRecord(5, 0, {0, 0, 0, 0}) + HexEnd() +
                            HexData(0x0000, {0x55}); // after the end: not read
    FirmwareImage image;
    // Segment 0x1000 is shifted by four bits to base 0x10000, so 0xF000 lands at 0x1F000 and
    // highestEnd is 0x1F000 + 8. Base 0xF00000 maps to offset 0 of the second region, giving
    // secondLowest 0x10 and secondHighestEnd 0x20 + 1 = 0x21. The gap keeps 0xFF, and the record
    // after the end leaves image[0] at 0xFF.
    ASSERT_EQ(LoadHex(text, layoutOf(FirmwareTarget::ArdelV1), image), QString());
    ASSERT_EQ(image.image.size(), 0x20000u);
    EXPECT_EQ(image.lowest, 0x100u);
    EXPECT_EQ(image.highestEnd, 0x1F008u);
    EXPECT_EQ(image.image[0x0FF], 0xFF);
    EXPECT_EQ(image.image[0x100], 0x10);
    EXPECT_EQ(image.image[0x10F], 0x1F);
    EXPECT_EQ(image.image[0x1F000], 0x80);
    EXPECT_EQ(image.image[0], 0xFF);
    ASSERT_EQ(image.second.size(), 256u);
    EXPECT_TRUE(image.secondHasData());
    EXPECT_EQ(image.secondLowest, 0x10u);
    EXPECT_EQ(image.secondHighestEnd, 0x21u);
    EXPECT_EQ(image.second[0x11], 0xBB);
    EXPECT_EQ(image.second[0x12], 0x00) << "the second region starts zeroed";
}

// A file for a larger device is refused whole, not flashed up to the end of the smaller memory;
// configuration words far above the program memory stay ignored.
TEST(LoadHex, ProgramPastTheDeviceMemoryRefusesTheFile) {
    struct Case {
        FirmwareTarget target;
        QByteArray beyond;
        uint64_t address;
    };
    // Each case puts data at the first address past that device's memory, or just under 0x200000
    // for ArdelV1; the error names that address and the image stays empty.
    const Case cases[] = {
        {FirmwareTarget::ConfiguratorV2, HexLinear(0x0001) + HexData(0x0000, Ramp(16)), 0x10000},
        {FirmwareTarget::ConfiguratorV1, HexData(0x8000, Ramp(16)), 0x8000},
        {FirmwareTarget::Ardel2015, HexLinear(0x0002) + HexData(0xB000, Ramp(16)), 0x2B000},
        {FirmwareTarget::ArdelV1, HexLinear(0x001F) + HexData(0xFFF0, Ramp(16)), 0x1FFFF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        FirmwareImage image;
        const QByteArray text = HexData(0x0000, Ramp(16)) + c.beyond + HexEnd();
        EXPECT_EQ(LoadHex(text, layoutOf(c.target), image), HexBeyondDeviceError(c.address, layoutOf(c.target)));
        EXPECT_TRUE(image.image.empty());
    }
    EXPECT_EQ(HexBeyondDeviceError(0x10000, layoutOf(FirmwareTarget::ConfiguratorV2)),
              QStringLiteral("HEX soubor je pro jiné zařízení: data na adrese 0x10000 leží za koncem paměti "
                             "vybraného zařízení (0x10000 bajtů). Nic nebylo odesláno."));

    // Data at linear 0x0020 (address 0x200000) load without error on a 0x10000-byte device,
    // although 0x1FFFF0, just below it, is refused for ArdelV1.
    const QByteArray configWords = HexData(0x0000, Ramp(16)) + HexLinear(0x0020) + HexData(0, {1, 2}) + HexEnd();
    FirmwareImage image;
    EXPECT_EQ(LoadHex(configWords, layoutOf(FirmwareTarget::ConfiguratorV2), image), QString());
}

TEST(LoadHex, ToleratesLowerCaseAndLineEnds) {
    // Leading spaces, lower-case digits, a bare "\n" line end, an empty line and an end record
    // with no line end must all load.
    const QByteArray text = "  " + HexData(0x40, Ramp(4)).toLower().trimmed() + "\n\n" + HexEnd().trimmed();
    FirmwareImage image;
    ASSERT_EQ(LoadHex(text, layoutOf(FirmwareTarget::ConfiguratorV2), image), QString());
    EXPECT_EQ(image.lowest, 0x40u);
    EXPECT_EQ(image.highestEnd, 0x44u);
}

TEST(LoadHex, DataLimitBoundsTheEndButKeepsTheBytes) {
    // Ardel 2015: 0x2B000 bytes, data counted up to 0x2AFF0.
    const QByteArray text = HexLinear(0x0002) + HexData(0xAFE8, Ramp(16)) + HexData(0xAFF8, {9}) + HexEnd();
    FirmwareImage image;
    ASSERT_EQ(LoadHex(text, layoutOf(FirmwareTarget::Ardel2015), image), QString());
    EXPECT_EQ(image.highestEnd, 0x2AFF0u);
    EXPECT_EQ(image.image[0x2AFF7], 15);
    EXPECT_EQ(image.image[0x2AFF8], 9);
    EXPECT_FALSE(image.secondHasData()) << "this device has no second region";
}

TEST(LoadHex, RecordEndingAtTheImageEndCounts) {
    FirmwareImage image;
    const QByteArray text = HexData(0x7FF0, Ramp(16)) + HexEnd();
    // 0x7FF0 + 16 ends exactly at the 0x8000-byte image end. highestEnd / 64 would be block 512,
    // one past the buffer, so blocks() clamps the last block to 511, that is 0x7FC0 / 64.
    ASSERT_EQ(LoadHex(text, layoutOf(FirmwareTarget::ConfiguratorV1), image), QString());
    EXPECT_EQ(image.highestEnd, 0x8000u);
    const auto blocks = image.blocks(64);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->first, 0x7FC0u / 64);
    EXPECT_EQ(blocks->last, 0x7FC0u / 64) << "the last block is the image's last, not one past it";
}

TEST(FirmwareImage, BlockRanges) {
    struct Case {
        uint32_t lowest, highestEnd;
        std::optional<BlockRange> expected;
    };
    // first is lowest / 64 and last is highestEnd / 64, clamped to the image's last block. For
    // example, 200 / 64 = 3, 63 / 64 = 0, and 0x9000 / 64 becomes 0x8000 / 64 - 1 = 511. An empty
    // or reversed range, or one starting past the image, gives no blocks.
    const Case cases[] = {
        // Up to the block that holds the highest end, as the bootloaders have always been fed:
        // data ending on a block boundary bring one block of 0xFF after them.
        {0, 64, BlockRange{0, 1}},      {0, 65, BlockRange{0, 1}},
        {0, 63, BlockRange{0, 0}},      {63, 64, BlockRange{0, 1}},
        {64, 200, BlockRange{1, 3}},    {0, 0x9000, BlockRange{0, 0x8000 / 64 - 1}}, // clamped to the image
        {100, 100, std::nullopt},       {200, 100, std::nullopt},
        {0x9000, 0xA000, std::nullopt}, // nothing inside the image
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowest << ".." << c.highestEnd);
        FirmwareImage image;
        image.image.assign(0x8000, 0xFF);
        image.lowest = c.lowest;
        image.highestEnd = c.highestEnd;
        const auto r = image.blocks(64);
        ASSERT_EQ(r.has_value(), c.expected.has_value());
        if (r) {
            EXPECT_EQ(r->first, c.expected->first);
            EXPECT_EQ(r->last, c.expected->last);
        }
    }
    FirmwareImage image;
    image.image.assign(0x100, 0);
    // Block 3 of 64 covers bytes 192..255, the buffer's last; block 4 would start at 256, the
    // buffer's end.
    EXPECT_EQ(image.block(3, 64).size(), 64u);
    EXPECT_TRUE(image.block(4, 64).empty()) << "never past the buffer";
}

TEST(Ardel2015Blocks, WordAddressesAgainstByteAddresses) {
    // One 0x2B000-byte image serves every case; only lowest and highestEnd change between them.
    FirmwareImage image;
    image.image.assign(0x2B000, 0xFF);
    struct Case {
        const char* name;
        uint32_t lowest, highestEnd, lowestWord, highestWord;
        std::optional<BlockRange> expected;
    };
    // Blocks are 256 bytes, and the bootloader's word addresses double into byte addresses: word
    // 0x400 is byte 0x800, block 8, and word 0x7FFF is byte 0xFFFE, block 0xFF. The data give
    // their own range the same way (0x2AFF0 / 256 = 0x2AF), and the result is the overlap. So an
    // announced end of 0xFFFFFFFF falls back to the data's end, and disjoint ranges give nothing.
    const Case cases[] = {
        {"whole image, bootloader allows all", 0, 0x2AFF0, 0, 0x157F7, BlockRange{0, 0x2AF}},
        {"file starts higher: its own block", 0x800, 0x1000, 0, 0x157F7, BlockRange{8, 16}},
        {"file ends inside a block", 0x800, 0x0FF0, 0, 0x157F7, BlockRange{8, 15}},
        {"bootloader starts higher", 0, 0x1000, 0x400, 0x157F7, BlockRange{8, 16}},
        {"bootloader ends lower", 0, 0x2AFF0, 0, 0x7FFF, BlockRange{0, 0xFF}},
        {"bootloader announces nonsense", 0, 0x2AFF0, 0, 0xFFFFFFFF, BlockRange{0, 0x2AF}},
        {"bootloader range above the data", 0, 0x1000, 0x10000, 0x157F7, std::nullopt},
        {"bootloader range below the data", 0x20000, 0x21000, 0, 0x7FFF, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.lowest = c.lowest;
        image.highestEnd = c.highestEnd;
        const auto r = Ardel2015Blocks(image, c.lowestWord, c.highestWord);
        ASSERT_EQ(r.has_value(), c.expected.has_value());
        if (r) {
            EXPECT_EQ(r->first, c.expected->first);
            EXPECT_EQ(r->last, c.expected->last);
        }
    }
}

TEST(LoadHexFile, ReadsAFileAndReportsOneItCannotRead) {
    QTemporaryDir dir;
    QFile f(dir.filePath("fw.hex"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(HexData(0, Ramp(32)) + HexEnd());
    f.close();
    FirmwareImage image;
    // 32 bytes at address 0 give highestEnd 32. The same image object is then reused for the
    // missing file, where only the error text is checked.
    EXPECT_EQ(LoadHexFile(f.fileName(), layoutOf(FirmwareTarget::ArdelV1), image), QString());
    EXPECT_EQ(image.highestEnd, 32u);
    EXPECT_TRUE(LoadHexFile(dir.filePath("none.hex"), layoutOf(FirmwareTarget::ArdelV1), image)
                    .contains(QStringLiteral("nelze přečíst")));
}

TEST(FirmwareDevices, SelectionComparesTheLeadingCharacters) {
    const struct {
        const char* selected;
        std::optional<FirmwareTarget> target;
    } cases[] = {
        {"Pristupovy system v.1", FirmwareTarget::ArdelV1},
        {"Pristupovy system v.2", FirmwareTarget::Ardel2015},
        {"Pristupovy system v.2 B", FirmwareTarget::Ardel2015},
        {"Vesk configurator v1", FirmwareTarget::ConfiguratorV1},
        {"Vesk configurator v2 rev B", FirmwareTarget::ConfiguratorV2},
        {"Vesk configurator", std::nullopt},
        {"Pristupovy system", std::nullopt},
        {"USB RFID Reader", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        // Only the leading characters of the selected text are compared: "v.2 B" still picks
        // Ardel2015, while a name with no version matches no device and gives null.
        const FirmwareDevice* d = FirmwareDeviceForSelection(QString::fromUtf8(c.selected));
        // The pointer becomes an optional target, so a null device compares equal to nullopt.
        EXPECT_EQ(d ? std::optional(d->target) : std::nullopt, c.target);
    }
}

} // namespace
} // namespace vesk
