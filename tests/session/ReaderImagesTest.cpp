#include "support/ShellPeer.h"

#include "cipher/Cipher.h"
#include "session/ReaderImages.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr uint8_t kReaderUnit = 9;

// A reader whose EEPROM (64 bytes) and FLASH (the 256-byte code table) travel enciphered at level
// 2: the scripted unit holds what goes over the bus.
struct ReaderImages : test::ShellFixture {
    test::ScriptedUnit unit;
    ReaderAccess access{2, {1, 2, 3, 4, 5, 6, 7, 8}};
    std::vector<uint8_t> eeprom = std::vector<uint8_t>(64);
    ReaderImageRead how{64, 8, 256, 16, {}, {}};

    void SetUp() override {
        ShellFixture::SetUp();
        unit.id = kReaderUnit;
        attach(unit);
        ui.progress().show(); // as the operations that read show it: hiding it is the user's Stop
        for (size_t i = 0; i < eeprom.size(); ++i)
            eeprom[i] = static_cast<uint8_t>(i * 3);
        eeprom[0] = kReaderUnit;
        for (size_t i = 0; i < ctx.currentCodeTable.size(); ++i)
            ctx.currentCodeTable[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    // What the unit sends: its images enciphered under the login key with `table`.
    void holds(const std::vector<uint8_t>& plainEeprom, const CodeTable& plainFlash) {
        unit.eeprom.assign(plainEeprom.begin(), plainEeprom.end());
        unit.flash.assign(plainFlash.begin(), plainFlash.end());
        EncipherReaderImage(ctx.currentCodeTable, access.key, unit.eeprom);
        EncipherReaderImage(ctx.currentCodeTable, access.key, unit.flash);
    }
};

TEST_F(ReaderImages, DecipheredAtLevelTwo) {
    holds(eeprom, ctx.currentCodeTable);
    std::vector<uint8_t> e, f;
    ASSERT_EQ(ReadReaderImages(ctx, kReaderUnit, access, how, e, f), ReaderReadResult::Ok);
    EXPECT_EQ(e, eeprom);
    EXPECT_TRUE(std::equal(f.begin(), f.end(), ctx.currentCodeTable.begin()));

    // Below level 2 the bytes are taken as they come.
    ASSERT_EQ(ReadReaderImages(ctx, kReaderUnit, ReaderAccess{1, access.key}, how, e, f), ReaderReadResult::Ok);
    EXPECT_EQ(e, std::vector<uint8_t>(unit.eeprom.begin(), unit.eeprom.begin() + 64));
}

TEST_F(ReaderImages, DecipheringChecksTheIdAndTheCodeTable) {
    std::vector<uint8_t> e, f;
    std::vector<uint8_t> otherId = eeprom;
    otherId[0] = kReaderUnit + 1;
    holds(otherId, ctx.currentCodeTable);
    EXPECT_EQ(ReadReaderImages(ctx, kReaderUnit, access, how, e, f), ReaderReadResult::EepromCipher);
    EXPECT_TRUE(e.empty() && f.empty());

    CodeTable otherTable = ctx.currentCodeTable;
    otherTable[200] ^= 1;
    holds(eeprom, otherTable);
    EXPECT_EQ(ReadReaderImages(ctx, kReaderUnit, access, how, e, f), ReaderReadResult::FlashCipher);
    EXPECT_TRUE(e.empty() && f.empty());
    EXPECT_EQ(ReaderDecipherFailureText(ReaderReadResult::FlashCipher),
              QStringLiteral("Chyba při dešifrování dat z FLASH"));
}

TEST_F(ReaderImages, ShortReadsFail) {
    holds(eeprom, ctx.currentCodeTable);
    unit.dropAnswers = 5; // every send of the first EEPROM block
    std::vector<uint8_t> e, f;
    EXPECT_EQ(ReadReaderImages(ctx, kReaderUnit, access, how, e, f), ReaderReadResult::EepromShort);
    EXPECT_TRUE(e.empty());
    EXPECT_TRUE(ui.messages.empty()); // the caller says what failed
}

using ReaderImageClose = test::ShellFixture;

TEST_F(ReaderImageClose, TheFlashWriteEndsWithAnEmptyWriteToItsLastAddress) {
    // A plain write of a unit at ID 5 whose FLASH is the 256-byte code table: after the last
    // block, an empty FLASH write to address 255 closes it, as the RFID reader wants it.
    test::ScriptedUnit unit;
    unit.id = 5;
    attach(unit);
    ui.progress().show(); // a hidden progress window is the user's Stop
    const std::vector<uint8_t> eeprom(32, 5);
    const std::vector<uint8_t> flash(256, 0x11);
    ReaderAccess access{1, {}};
    ReaderImageWrite how;
    how.oldId = how.newId = 5;
    how.eeprom = eeprom;
    how.flash = flash;
    ASSERT_TRUE(WriteReaderImages(ctx, access, how).ok());
    const auto writes = sentWithCommand(1, 14);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back(), (test::Bytes{0x01, 0x05, 0xFF, 0x0A, 0x00, 0x0E, 0xFF, 0x00, 0x00, 0x1C}));
}

TEST(ReaderImageCipher, WholeBlocksOnlyAndReversible) {
    CodeTable table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(255 - i);
    const LoginKey key{9, 8, 7, 6, 5, 4, 3, 2};
    std::vector<uint8_t> image(70);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> enciphered = image;
    EncipherReaderImage(table, key, enciphered);
    EXPECT_NE(std::vector<uint8_t>(enciphered.begin(), enciphered.begin() + 64),
              std::vector<uint8_t>(image.begin(), image.begin() + 64));
    EXPECT_EQ(std::vector<uint8_t>(enciphered.begin() + 64, enciphered.end()),
              std::vector<uint8_t>(image.begin() + 64, image.end())); // the tail stays plain
    // Each block is keyed on its own: the second one is the first's cipher of its own bytes.
    std::vector<uint8_t> second(image.begin() + 32, image.begin() + 64);
    EncipherBlock(table, key, second, kThreePassSteps32);
    EXPECT_EQ(std::vector<uint8_t>(enciphered.begin() + 32, enciphered.begin() + 64), second);
    DecipherReaderImage(table, key, enciphered);
    EXPECT_EQ(enciphered, image);
}

} // namespace
} // namespace vesk
