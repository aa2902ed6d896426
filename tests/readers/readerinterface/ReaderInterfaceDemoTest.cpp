/*
 * Runs the reader-interface operations against the demo installation's simulated unit at ID 5,
 * through the bus and dialogs the program uses. The fixture searches IDs 1 to 255, reads the unit
 * into its unit-list entry and clears messages, so each test starts from a read record. record()
 * is that entry's settings and unit() is the simulated firmware, whose EEPROM, flash, password and
 * hardware counters the tests inspect. A write is followed by waitForRestart, a 500 ms sleep on
 * the test clock, before the unit is read again.
 */
#include "support/DemoConfiguratorFixture.h"

#include "base/IniFile.h"
#include "cipher/Cipher.h"
#include "readers/readerinterface/ReaderInterfaceCodec.h"
#include "readers/readerinterface/ReaderInterfaceOperations.h"
#include "readers/readerinterface/ReaderInterfaceService.h"
#include "session/BlockTransfer.h"
#include "session/PrepareUnit.h"
#include "session/ReaderImages.h"
#include "session/UnitIdChange.h"
#include "shell/ShellOperations.h"
#include "sim/ReaderInterfaceFirmware.h"
#include "support/QtPrint.h"
#include "unitlist/UnitListFile.h"
#include "unitlist/UnitTypeRegistry.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr int kId = 5;
const QString kOwnPassword = QStringLiteral("tamprel");
const QString kLevel2Password = QStringLiteral("sifra"); // the demo unit's second login
constexpr int kRestartMs = 500;

// The demo's reader interface (ID 5) found and read as the main window's search does.
struct ReaderInterfaceDemo : test::DemoConfiguratorTest {
    size_t index = 0;

    void SetUp() override {
        DemoConfiguratorTest::SetUp();
        ASSERT_TRUE(FastSearch(ctx, 1, 255));
        // indexOf gives the unit-list position of ID 5 after the search. Tests that change the
        // entry's ID keep using this index.
        index = indexOf(kId);
        ui.progress().show(); // as the batch actions show it: hiding it is the user's Stop
        // ReadUnit fills the record, the entry's password and the entry's code table, which the
        // first test checks.
        ASSERT_TRUE(ReadUnit(ctx, index)) << ui.messageTexts().join('|').toStdString();
        // Setup messages are dropped so that tests can require an empty message list.
        ui.messages.clear();
    }
    sim::ReaderInterfaceFirmware& unit(int id = kId) {
        // The dynamic_cast to a reference throws std::bad_cast if the simulated unit at that ID is
        // of another kind.
        return dynamic_cast<sim::ReaderInterfaceFirmware&>(simUnit(id));
    }
    TRozhraniCtecky& record() { return *ctx.units[index].settingsAs<TRozhraniCtecky>(); }
    TRozhraniCtecky read(const QString& password) {
        TRozhraniCtecky r;
        EXPECT_TRUE(ReadInterface(ctx, index, password, r)) << ui.messageTexts().join('|').toStdString();
        return r;
    }
    // What "Změnit" stores: new values in the unit's record.
    void change(TRozhraniCtecky& r) {
        r.TypCtecky = 4;
        // CasRele 255 is the top of its range and Usporadani[1] = -1 is a negative entry, so the
        // write covers edge bytes.
        r.CasRele = 255;
        r.Bitrate = 115200;
        r.DefaultLED = 0x31;
        r.ZpravaZJednotky = 77;
        r.Usporadani[0] = 3;
        r.Usporadani[1] = -1;
        r.InputConfig = InterfacePullUpTxD1 | InterfaceInvertTxD1;
        // Storing into record() is what matters here, because WriteInterface is given only the
        // index and takes the values from the unit's entry.
        record() = r;
    }
    void waitForRestart() { clock.sleepMs(kRestartMs); }
};

TEST_F(ReaderInterfaceDemo, SearchReadsTheUnitIntoItsRecord) {
    EXPECT_EQ(record().Popis, QStringLiteral("Rozhrani ctecky"));
    EXPECT_EQ(record().Bitrate, 9600);
    EXPECT_EQ(record().Usporadani, identityOrdering());
    EXPECT_EQ(ctx.units[index].password, kOwnPassword);
    EXPECT_EQ(ctx.units[index].codeTable, unit().codeTable());
}

TEST_F(ReaderInterfaceDemo, WriteAndReadBackInClear) {
    TRozhraniCtecky r = read(kOwnPassword);
    change(r);
    ASSERT_TRUE(WriteInterface(ctx, index, kId, kOwnPassword)) << ui.messageTexts().join('|').toStdString();
    // Writing the image does not switch the relay.
    EXPECT_EQ(unit().hardware().relaySwitches, 0);
    // 115200 is held as 1152 = 0x0480, with the low byte at 19 and the high byte at 20.
    EXPECT_EQ(unit().eeprom()[19], 0x80);
    EXPECT_EQ(unit().eeprom()[20], 0x04);
    waitForRestart();
    EXPECT_EQ(read(kOwnPassword), r);
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('|').toStdString();
}

TEST_F(ReaderInterfaceDemo, AtLevelTwoTheImagesTravelEnciphered) {
    // What the PC receives at level 2 is not what the unit holds ...
    QString password = kLevel2Password;
    // PrepareUnit takes the password by non-const reference, hence the local copy.
    ASSERT_TRUE(PrepareUnit(ctx, kId, UnitReaderInterface, password));
    ReaderAccess access;
    // The level-2 login fills access with the key that the transfers are enciphered with.
    ASSERT_TRUE(InterfaceLogin(ctx, kId, kLevel2Password, true, &access));
    ASSERT_TRUE(access.enciphered());
    std::vector<uint8_t> raw(kInterfaceEepromSize);
    // The read returns the number of bytes it got, here the whole 96-byte EEPROM image.
    ASSERT_EQ(ReadEepromBlocks(ctx.bus, kId, 0, raw, 8), 96);
    EXPECT_NE(raw, unit().eeprom());
    // ... until it is deciphered with the login key.
    DecipherReaderImage(ctx.currentCodeTable, access.key, raw);
    EXPECT_EQ(raw, unit().eeprom());

    // Read, change and write back at level 2, moving the unit to another ID on the way.
    TRozhraniCtecky r = read(kLevel2Password);
    EXPECT_EQ(r, record());
    change(r);
    // Changing the entry's ID before writing makes WriteInterface move the unit from kId to 6. kId
    // is still passed as the address the unit answers at now.
    ctx.units[index].id = 6;
    ASSERT_TRUE(WriteInterface(ctx, index, kId, kLevel2Password))
        << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(installation().unit(kId), nullptr);
    ASSERT_NE(installation().unit(6), nullptr);
    EXPECT_EQ(unit(6).eeprom()[19], 0x80);
    // Logging in at level 2 does not replace the unit's own password: after the write the unit
    // still holds kOwnPassword.
    EXPECT_EQ(unit(6).password(), kOwnPassword.toLatin1());
    waitForRestart();
    EXPECT_EQ(read(kLevel2Password), r);
    // After the restart, logins with either password read the same record.
    EXPECT_EQ(read(kOwnPassword), r);
}

// "Zapsat" after "Změnit" took a new password: the unit still knows the old one until the image is
// in, and the new one from then on.
TEST_F(ReaderInterfaceDemo, NewPasswordReachesTheUnit) {
    TRozhraniCtecky r = read(kOwnPassword);
    r.Heslo = QStringLiteral("nove");
    record() = r;
    // The entry's password is updated as well, while the old one is still passed for the login.
    ctx.units[index].password = r.Heslo;
    ASSERT_TRUE(WriteInterface(ctx, index, kId, kOwnPassword)) << ui.messageTexts().join('|').toStdString();
    // The unit holds the new password straight after the write, before the restart.
    EXPECT_EQ(unit().password(), "nove");
    waitForRestart();
    EXPECT_EQ(read(QStringLiteral("nove")).Heslo, QStringLiteral("nove"));
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('|').toStdString();
}

TEST_F(ReaderInterfaceDemo, WriteAllKeepsTheUnitsBitrateOverAList) {
    // A list from a file knows no bit rate; the unit's own stays.
    unit().eeprom()[19] = 192; // 19200 Bd
    // Saving the unit list to INI text and loading it again drops the bit rate, as a list read
    // from a file would.
    TSeznamZarizeni fromFile = unitListFromIni(unitListToIni(ctx.units, UnitTypeRegistry::instance()),
                                               UnitTypeRegistry::instance())[index];
    ASSERT_FALSE(fromFile.settingsAs<TRozhraniCtecky>()->bitrateKnown);
    fromFile.settingsAs<TRozhraniCtecky>()->CasRele = 99;
    ctx.units[index] = fromFile;
    ui.progress().show();
    ASSERT_TRUE(WriteInterfaceUnit(ctx, ctx.units, index)) << ui.messageTexts().join('|').toStdString();
    // The batch write leaves the progress bar shown; hiding it would count as the user's Stop.
    EXPECT_TRUE(ui.progress().shown());
    EXPECT_EQ(unit().eeprom()[5], 99);
    // The unit's bit-rate byte survives the write, and the record takes 192 × 100 = 19200 from the
    // unit.
    EXPECT_EQ(unit().eeprom()[19], 192);
    EXPECT_EQ(record().Bitrate, 19200);
    EXPECT_TRUE(record().bitrateKnown);
}

TEST_F(ReaderInterfaceDemo, WriteAllLogsInWithTheUnitsOwnPassword) {
    unit().setPassword("jine");
    ctx.units[index].password = QStringLiteral("jine");
    record().CasRele = 12;
    // A different current password shows that the batch write logs in with the entry's own
    // password and asks for none.
    ctx.currentPassword = QStringLiteral("nic");
    ui.progress().show();
    ASSERT_TRUE(WriteInterfaceUnit(ctx, ctx.units, index)) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(unit().eeprom()[5], 12);
    EXPECT_TRUE(ui.passwordRequests.empty());
}

TEST_F(ReaderInterfaceDemo, IdChangeByJumperMovesTheEntry) {
    unit().setJumper(true);
    // The confirmation dialog is answered Yes.
    ui.answers = {Answer::Yes};
    const size_t units = ctx.units.size();
    ASSERT_TRUE(ChangeIdByJumper(ctx, index, 15, UnitReaderInterface))
        << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(ctx.bus.QueryUnitType(15), UnitReaderInterface);
    EXPECT_EQ(ctx.bus.QueryUnitType(kId), BusNoAnswer);
    // The entry is changed in place: same list size and index, settings kept, and no duplicate ID
    // left.
    EXPECT_EQ(ctx.units.size(), units);
    EXPECT_EQ(ctx.units[index].id, 15);
    EXPECT_NE(ctx.units[index].settingsAs<TRozhraniCtecky>(), nullptr);
    EXPECT_TRUE(ctx.units.duplicateIds().empty());
}

TEST_F(ReaderInterfaceDemo, PinTestDiagnosis) {
    const struct {
        const char* faults;
        const char* text;
    } cases[] = {
        {"", "Výsledek testu OK"},
        {"short:7-4", "Vývod 4 má zkrat na vývod 7"},
        {"gnd:9; vcc:2", "Vývod 2 má zkrat na VCC"},
        {"gnd:3", "Vývod 3 má zkrat na zem"},
        {"novoltage:5-6", "Při testování vývodu 5 není napětí na vývodu 6"},
        {"failure:8", "Při testování vývodu 8 zjištěna chyba"},
        {"leak:1", "Vývod 1 má svod na zem přes rezistor"},
    };
    QString password = kOwnPassword;
    ASSERT_TRUE(PrepareUnit(ctx, kId, UnitReaderInterface, password));
    for (const auto& c : cases) {
        unit().pinFaults.clear();
        // The fault specs are split on ';' and parsed by the simulator. With two faults the result
        // names only one, here the VCC short on pin 2.
        for (const QString& f : QString::fromUtf8(c.faults).split(u';', Qt::SkipEmptyParts))
            unit().pinFaults.push_back(*sim::parsePinFault(f));
        EXPECT_EQ(RunPinTest(ctx, kId), QString::fromUtf8(c.text)) << c.faults;
    }
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('|').toStdString();
}

TEST_F(ReaderInterfaceDemo, SerialPortsPiezoAndRelay) {
    QString password = kOwnPassword;
    ASSERT_TRUE(PrepareUnit(ctx, kId, UnitReaderInterface, password));
    EXPECT_EQ(RunSerialTest(ctx, kId, SerialPort::FiveVolt), QStringLiteral("OK"));
    // With the RS-232 loopback off, the RS-232 test returns the text Chyba rather than no result.
    unit().serialLoopbackRS232 = false;
    EXPECT_EQ(RunSerialTest(ctx, kId, SerialPort::RS232), QStringLiteral("Chyba"));
    EXPECT_TRUE(RunPiezoTest(ctx, kId));
    EXPECT_EQ(unit().hardware().piezoTests, 1);

    // The relay needs no configuration mode.
    ctx.bus.LeaveConfig(kId);
    ASSERT_FALSE(unit().inConfigMode());
    ASSERT_TRUE(SwitchRelay(ctx, kId));
    // 50 ms later on the test clock the relay is still on, and the unit never entered
    // configuration mode.
    clock.sleepMs(50);
    EXPECT_EQ(unit().hardware().relaySwitches, 1);
    EXPECT_TRUE(unit().relayOn(ctx.clock.nowMs()));
    EXPECT_FALSE(unit().inConfigMode());
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('|').toStdString();
}

TEST_F(ReaderInterfaceDemo, ChecksNeedConfigurationMode) {
    // Without a login the unit refuses configuration mode: nothing is sent.
    ctx.bus.LeaveConfig(kId);
    EXPECT_EQ(RunPinTest(ctx, kId), std::nullopt);
    EXPECT_EQ(RunSerialTest(ctx, kId, SerialPort::FiveVolt), std::nullopt);
    EXPECT_FALSE(RunPiezoTest(ctx, kId));
    // Each of the three checks fails when it enters configuration mode and shows one message.
    EXPECT_EQ(ui.messageTexts(), QStringList(3, QStringLiteral("Chyba při inicializaci")));
    EXPECT_EQ(unit().hardware().piezoTests, 0);

    ui.messages.clear();
    // A unit that does not answer makes ResetInterface fail with the same message.
    unit().setSilent(true);
    EXPECT_FALSE(ResetInterface(ctx, kId));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Chyba při inicializaci")});
}

TEST_F(ReaderInterfaceDemo, AccessRecoveryNeedsTheJumper) {
    unit().setPassword("zapomenute");
    // Flipping bits in flash[0] gives the unit a code table other than the program's.
    unit().flash()[0] ^= 0x55;
    ctx.units[index].password = QStringLiteral("zapomenute");
    unit().setJumper(true);
    // Recovery with the jumper set puts back kOwnPassword and the program's current code table,
    // then leaves configuration mode.
    ASSERT_TRUE(ClearInterfaceAccess(ctx, index)) << ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(unit().password(), kOwnPassword.toLatin1());
    EXPECT_EQ(unit().codeTable(), ctx.currentCodeTable);
    EXPECT_FALSE(unit().inConfigMode());
}

} // namespace
} // namespace vesk
