/*
 * Checks the codec that turns a reader-interface record into two unit images and back. The EEPROM
 * image holds the settings, byte order, password and description at fixed offsets, and the flash
 * image holds the code table. EncodeInterfaceImages builds both images from a record.
 * DecodeInterfaceImages fills a record from them and returns false on images of the wrong size.
 * The tests pin byte offsets, the bit-rate scaling, the 16-byte text slots and the round trip.
 */
#include "readers/readerinterface/ReaderInterfaceCodec.h"

#include "base/Utf8KeepingBytes.h"
#include "cipher/Cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace vesk {
namespace {

// A record with a different value in every field, so that a field in the wrong byte shows.
TRozhraniCtecky everyFieldSet() {
    TRozhraniCtecky r;
    r.TargetID = 1;
    r.TypCtecky = 2;
    r.Config = 0x1F;
    r.AutoOpenTime = 4;
    r.CasRele = 5;
    r.sndAutoOpen = 6;
    r.sndOpen = 7;
    r.sndDenied = 8;
    r.DefaultLED = 9;
    r.InputConfig = 0xAA;
    r.PConfig = 3;
    r.CasLimitCtecky = 12;
    r.WiegandNextBit = 13;
    r.Nahrada = 64;
    r.ZmenaDelky = 15;
    r.Sifrovani = 2;
    r.PristupZamku = 1;
    r.ZpravaZJednotky = 153;
    r.Bitrate = 115200;
    r.DelkaKlavesnice = 8;
    r.CasKlavesnice = 22;
    r.CasLED = 23;
    // Usporadani[i] is 32 - i and sits at EEPROM byte 32 + i, so offset 33 reads 31 and offset 63
    // reads 1.
    for (size_t i = 0; i < r.Usporadani.size(); ++i)
        r.Usporadani[i] = static_cast<int8_t>(32 - static_cast<int>(i));
    // A negative entry is stored as its two's-complement byte: -1 at index 5 lands at offset 37 as
    // 0xFF.
    r.Usporadani[5] = -1;
    r.Heslo = QStringLiteral("heslo");
    r.Popis = QStringLiteral("Vchod");
    // The code table goes to flash, not EEPROM: entry i holds 255 - i, so flash[0] is 255 and
    // flash[255] is 0.
    for (size_t i = 0; i < r.CodeTable.size(); ++i)
        r.CodeTable[i] = static_cast<uint8_t>(255 - i);
    return r;
}

TEST(ReaderInterfaceCodec, EepromBytesByOffset) {
    const InterfaceImages images = EncodeInterfaceImages(everyFieldSet());
    // Offset 0 is written as 0 while TargetID (1) sits at offset 1. Offsets 19 and 20 hold 115200
    // / 100 = 1152 = 0x0480, low byte first. The password takes 64 to 79 and the description 80 to
    // 95, each padded with zeros.
    const std::map<size_t, uint8_t> expected = {
        {0, 0},    {1, 1},     {2, 2},     {3, 0x1F}, {4, 4},   {5, 5},    {6, 6},    {7, 7},   {8, 8},
        {9, 9},    {10, 0xAA}, {11, 3},    {12, 12},  {13, 13}, {14, 64},  {15, 15},  {16, 2},  {17, 1},
        {18, 153}, {19, 0x80}, {20, 0x04}, {21, 8},   {22, 22}, {23, 23},  {32, 32},  {33, 31}, {37, 0xFF},
        {63, 1},   {64, 'h'},  {68, 'o'},  {69, 0},   {79, 0},  {80, 'V'}, {84, 'd'}, {85, 0},  {95, 0},
    };
    for (const auto& [offset, byte] : expected)
        EXPECT_EQ(images.eeprom[offset], byte) << "EEPROM " << offset;
    // Offsets 24 to 31 lie between the settings and the byte order and are always written as
    // zeros.
    for (size_t reserved = 24; reserved < 32; ++reserved)
        EXPECT_EQ(images.eeprom[reserved], 0) << reserved;
    EXPECT_EQ(images.flash[0], 255);
    EXPECT_EQ(images.flash[255], 0);
}

TEST(ReaderInterfaceCodec, DecodeGivesTheRecordBackAndIgnoresTheId) {
    const TRozhraniCtecky r = everyFieldSet();
    InterfaceImages images = EncodeInterfaceImages(r);
    // Byte 0 is changed to 77 to show that decoding does not carry it into the record.
    images.eeprom[0] = 77;
    TRozhraniCtecky back;
    back.bitrateKnown = back.orderingKnown = false;
    ASSERT_TRUE(DecodeInterfaceImages(back, images.eeprom, images.flash));
    EXPECT_EQ(back, r);
}

TEST(ReaderInterfaceCodec, BitrateIsKeptInHundreds) {
    const struct {
        int32_t bitrate;
        uint8_t low, high;
        int32_t back;
    } cases[] = {
        {115200, 0x80, 0x04, 115200},
        {57650, 0x40, 0x02, 57600},
        {9600, 0x60, 0x00, 9600},
        {576000, 0x80, 0x16, 576000},
        {99, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TRozhraniCtecky r;
        r.Bitrate = c.bitrate;
        const InterfaceImages images = EncodeInterfaceImages(r);
        EXPECT_EQ(images.eeprom[19], c.low) << c.bitrate;
        EXPECT_EQ(images.eeprom[20], c.high) << c.bitrate;
        TRozhraniCtecky back;
        ASSERT_TRUE(DecodeInterfaceImages(back, images.eeprom, images.flash));
        EXPECT_EQ(back.Bitrate, c.back) << c.bitrate;
        // StoredBitrate must give the same rounded value as the encode and decode round trip.
        EXPECT_EQ(StoredBitrate(c.bitrate), c.back) << c.bitrate;
    }
}

// The unit must hold the bytes a login sends: the first 16 of the text, whatever they cut.
TEST(ReaderInterfaceCodec, TextsAreTheirFirstSixteenBytes) {
    const struct {
        QByteArray text; // as a unit-list file holds it
        QByteArray slot;
    } cases[] = {
        {"", ""},
        {"0123456789abcdef", "0123456789abcdef"}, // exactly 16: no terminating zero, read whole
        {"0123456789abcdefXYZW", "0123456789abcdef"},
        {"0123456789abcde\xC4\x8D", "0123456789abcde\xC4"}, // "č" cut in two
        {"\xC4\x8Cte\xC4\x8Dka", "\xC4\x8Cte\xC4\x8Dka"},   // "Čtečka"
        {"heslo\xB9", "heslo\xB9"},                         // Latin-2 "š" from an old file
    };
    for (const auto& c : cases) {
        TRozhraniCtecky r;
        // Password and description get the same text, so the two slots, 64 to 79 and 80 to 95,
        // must match byte for byte.
        r.Heslo = r.Popis = decodeUtf8KeepingBytes(c.text);
        const InterfaceImages images = EncodeInterfaceImages(r);
        QByteArray slot(16, '\0');
        std::copy_n(images.eeprom.begin() + 64, 16, slot.begin());
        EXPECT_EQ(slot.left(c.slot.size()), c.slot) << c.text.toStdString();
        EXPECT_EQ(slot.mid(c.slot.size()), QByteArray(16 - c.slot.size(), '\0')) << c.text.toStdString();
        EXPECT_TRUE(
            std::equal(images.eeprom.begin() + 64, images.eeprom.begin() + 80, images.eeprom.begin() + 80));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(PasswordBytes16(r.Heslo).data()), 16), slot)
            << c.text.toStdString();

        TRozhraniCtecky back;
        ASSERT_TRUE(DecodeInterfaceImages(back, images.eeprom, images.flash));
        // encodeUtf8KeepingBytes turns the decoded text back into the slot's raw bytes, including
        // a cut or non-UTF-8 byte.
        EXPECT_EQ(encodeUtf8KeepingBytes(back.Heslo), c.slot) << c.text.toStdString();
        EXPECT_EQ(back.Popis, back.Heslo);
        // Written again, the text gives the same bytes.
        EXPECT_EQ(EncodeInterfaceImages(back).eeprom, images.eeprom);
    }
}

TEST(ReaderInterfaceCodec, ImagesOfAnotherSizeAreNotDecoded) {
    const std::vector<uint8_t> flash(kInterfaceFlashSize, 1);
    const std::vector<uint8_t> eeprom(kInterfaceEepromSize, 1);
    // Only the exact image sizes decode. 95 and 97 are one byte on either side of the 96-byte
    // EEPROM image.
    for (size_t size : {0u, 95u, 97u, 128u}) {
        TRozhraniCtecky r;
        const std::vector<uint8_t> shortImage(size, 1);
        EXPECT_FALSE(DecodeInterfaceImages(r, shortImage, flash)) << size;
        EXPECT_FALSE(DecodeInterfaceImages(r, eeprom, shortImage)) << size;
        // A failed decode leaves the record at its defaults.
        EXPECT_EQ(r, TRozhraniCtecky{}) << size;
    }
}

} // namespace
} // namespace vesk
