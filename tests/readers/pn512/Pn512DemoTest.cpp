/*
 * Runs the PN512 reader operations against the simulated demo installation. Before each test the
 * fixture searches IDs 1 to 255, finds the reader with ID 7 and reads it into the unit list. The
 * tests then read and write the reader with its two passwords, check bytes in the simulated flash,
 * and make the simulation misbehave to see how errors are reported. Messages collected during
 * setup are cleared, so each test sees only its own.
 */
#include "support/DemoConfiguratorFixture.h"

#include "readers/pn512/Pn512Codec.h"
#include "readers/pn512/Pn512Operations.h"
#include "readers/pn512/Pn512Service.h"
#include "session/PrepareUnit.h"
#include "session/ReaderImages.h"
#include "shell/ShellOperations.h"
#include "sim/Pn512Firmware.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr int kPn512Id = 7;
const QString kPn512Own = QStringLiteral("tamprel");
const QString kPn512Level2 = QStringLiteral("sifra"); // the demo reader's second login

// The demo's PN512 reader (ID 7) found and read as the main window's search does.
struct Pn512Demo : test::DemoConfiguratorTest {
    size_t index = 0;

    void SetUp() override {
        DemoConfiguratorTest::SetUp();
        // Each setup step is asserted, so a failed search or read stops the test before index is
        // used.
        ASSERT_TRUE(FastSearch(ctx, 1, 255));
        index = indexOf(kPn512Id);
        ui.progress().show();
        ASSERT_TRUE(ReadUnit(ctx, index)) << ui.messageTexts().join('|').toStdString();
        ui.messages.clear();
    }
    // The simulated unit behind an ID, cast to the PN512 firmware so tests can reach its flash and
    // its switches.
    sim::Pn512Firmware& unit(int id = kPn512Id) { return dynamic_cast<sim::Pn512Firmware&>(simUnit(id)); }
    TCteckaPN512& record() { return *ctx.units[index].settingsAs<TCteckaPN512>(); }
    // Reads a fresh record with the given password and passes access on to ReadPN512, so the
    // caller can inspect the login state afterwards.
    TCteckaPN512 read(const QString& password, ReaderAccess* access = nullptr) {
        TCteckaPN512 r;
        EXPECT_TRUE(ReadPN512(ctx, index, password, r, access)) << ui.messageTexts().join('|').toStdString();
        return r;
    }
    std::string said() const { return ui.messageTexts().join('|').toStdString(); }
};

TEST_F(Pn512Demo, SearchReadsTheReaderIntoItsRecord) {
    EXPECT_EQ(record().Popis, QStringLiteral("Ctecka vestibul"));
    EXPECT_EQ(record().ZpravaZJednotky, 153);
    EXPECT_EQ(record().ZmenaLED, (Pn512LedOrder{1, 2, 3}));
    EXPECT_TRUE(record().unitOnlyValuesKnown());
    EXPECT_EQ(ctx.units[index].codeTable, unit().codeTable());
}

TEST_F(Pn512Demo, ReadChangeWriteAndReadBackAtLevelTwo) {
    ReaderAccess access;
    TCteckaPN512 r = read(kPn512Level2, &access);
    // Logging in with the second password enciphers the link, and the write below must keep it
    // enciphered.
    ASSERT_TRUE(access.enciphered());
    EXPECT_EQ(r, record());
    r.DesfireAppID = 658188;
    r.CasRele = 65535;
    r.CardKey = {1, 2, 3, 4, 5, 6};
    r.ZmenaLED = {3, 2, 1};
    r.AutoOpen = 25;
    record() = r;
    ASSERT_TRUE(WritePN512(ctx, index, kPn512Id, kPn512Level2, &access)) << said();
    EXPECT_TRUE(access.enciphered());
    // The unit holds the settings in clear.
    EXPECT_EQ(unit().flash()[0x13E], 0x0A);
    // 0x0A and 0x0C are the first and last bytes of 658188 (0x0A0B0C), stored high byte first from
    // 0x13E to 0x140.
    EXPECT_EQ(unit().flash()[0x140], 0x0C);
    EXPECT_EQ(unit().flash()[0x1CD], 25);
    // Reading back with either password yields the written record.
    EXPECT_EQ(read(kPn512Level2), r);
    EXPECT_EQ(read(kPn512Own), r);
    EXPECT_TRUE(ui.messages.empty()) << said();
}

TEST_F(Pn512Demo, ImageUnderAnotherCodeTableIsRejectedWhole) {
    QString password = kPn512Level2;
    ASSERT_TRUE(PrepareUnit(ctx, kPn512Id, UnitPN512, password));
    const ReaderAccess access = PN512Login(ctx, kPn512Id, kPn512Level2, true);
    ASSERT_TRUE(access.enciphered());
    // Flipping one byte of the session's code table makes the flash fail to decipher. The whole
    // image is then dropped rather than returned in part.
    ctx.currentCodeTable[5] ^= 0xFF;
    ReaderImageRead how;
    how.flashSize = static_cast<int>(kPn512FlashSize);
    how.flashBlock = 32;
    std::vector<uint8_t> eeprom, flash;
    EXPECT_EQ(ReadReaderImages(ctx, kPn512Id, access, how, eeprom, flash), ReaderReadResult::FlashCipher);
    EXPECT_TRUE(flash.empty());
    EXPECT_EQ(ReaderDecipherFailureText(ReaderReadResult::FlashCipher),
              QStringLiteral("Chyba při dešifrování dat z FLASH"));
}

// A closing write the reader never confirms counts the last byte as not written.
TEST_F(Pn512Demo, UnconfirmedCloseIsReported) {
    // With the close never confirmed, the error names address 479, the image's last byte.
    unit().confirmsFlashClose = false;
    ASSERT_FALSE(WritePN512(ctx, index, kPn512Id, kPn512Own));
    EXPECT_EQ(ui.messageTexts().join('|'), QStringLiteral("Chyba při zápisu do FLASH na adrese 479"));
}

// Written from a unit list, the values the list has no key for stay the unit's own.
TEST_F(Pn512Demo, WriteFromListKeepsWhatTheListCannotHold) {
    // The unit's own bytes at 0x1CA, 0x1CD and 0x185 are set beforehand. With the known-flags
    // false the write must leave them alone, while Hlasitost is still written at 0x107.
    unit().flash()[0x1CA] = 9;
    unit().flash()[0x1CD] = 40;
    unit().flash()[0x185] = 0x81;
    TCteckaPN512 r = record();
    r.Hlasitost = 100;
    r.zmenaLedKnown = r.autoOpenKnown = r.povoleniTailKnown = false;
    r.ZmenaLED = {1, 2, 3};
    r.AutoOpen = 0;
    record() = r;
    ASSERT_TRUE(WritePN512Unit(ctx, ctx.units, index)) << said();
    EXPECT_EQ(unit().flash()[0x107], 100);
    EXPECT_EQ(unit().flash()[0x1CA], 9);
    EXPECT_EQ(unit().flash()[0x1CD], 40);
    EXPECT_EQ(unit().flash()[0x185], 0x81);
}

TEST_F(Pn512Demo, WriteAllWritesTheReader) {
    record().Hlasitost = 77;
    ctx.options.config = true;
    ctx.options.cards = false;
    ctx.options.stopOnError = false;
    // The reader alone in the list.
    for (size_t i = ctx.units.size(); i-- > 0;)
        if (i != index)
            ctx.units.remove(i);
    EXPECT_TRUE(WriteAllUnits(ctx)) << said();
    EXPECT_EQ(unit().flash()[0x107], 77);
    EXPECT_FALSE(ui.messageTexts().join('|').contains(QStringLiteral("dodělat")));
}

TEST_F(Pn512Demo, SelfTestOnTheDemoBench) {
    // The demo answers Yes to the self-test's question, and the log lambdas collect its text line
    // by line for the checks below.
    ui.answers = {Answer::Yes};
    QStringList lines{QString()};
    Pn512TestLog log;
    log.append = [&](const QString& t, Pn512LogFormat) { lines.back() += t; };
    log.newLine = [&] { lines << QString(); };
    ASSERT_TRUE(RunPn512SelfTest(ctx, kPn512Id, log));
    const QString text = lines.join('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Verze PN512 = 0x82 [OK]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Piezo [OK]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Test D1/TX a BEEP [OK]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LED2 G v klidu [OK]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Přiložte kartu : [04A1B2C3D4E5F607]"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Selhalo"))) << text.toStdString();
}

} // namespace
} // namespace vesk
