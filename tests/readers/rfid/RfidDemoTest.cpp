#include "support/DemoConfiguratorFixture.h"

#include "readers/rfid/RfidCodec.h"
#include "readers/rfid/RfidOperations.h"
#include "session/PrepareUnit.h"
#include "session/ReaderImages.h"
#include "shell/ShellOperations.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr int kRfidId = 10;
constexpr uint8_t kRfidNewId = 21;                    // free on the demo bus
const QString kRfidOwn = QStringLiteral("kancl2024"); // logs the demo reader in at level 2

// The demo's RFID reader (ID 10, its own password, level 2, jumper) found and read as the main
// window's search does.
struct RfidDemo : test::DemoConfiguratorTest {
    size_t index = 0;

    void SetUp() override {
        DemoConfiguratorTest::SetUp();
        ASSERT_TRUE(FastSearch(ctx, 1, 255));
        index = indexOf(kRfidId);
        ctx.currentPassword = kRfidOwn;
        ui.progress().show();
        ASSERT_TRUE(ReadUnit(ctx, index)) << said();
        ui.messages.clear();
    }
    TCteckaRFID& record() { return *ctx.units[index].settingsAs<TCteckaRFID>(); }
    std::string said() const { return ui.messageTexts().join('|').toStdString(); }
    std::vector<uint8_t> eepromOf(int id, size_t from, size_t count) {
        const auto& e = simUnit(id).eeprom();
        return {e.begin() + from, e.begin() + from + count};
    }
};

TEST_F(RfidDemo, SearchReadsTheReaderEncipheredIntoItsRecord) {
    EXPECT_EQ(record().Popis, QStringLiteral("Ctecka kancelar"));
    EXPECT_EQ(record().Heslo, kRfidOwn);
    EXPECT_EQ(record().ZpravaZJednotky, 153);
    EXPECT_EQ(ctx.units[index].codeTable, simUnit(kRfidId).codeTable());
}

// The default record written with a new ID: the first block goes to the old ID, which the reader
// leaves with it; the rest, enciphered under the login at the new ID, to the new one.
TEST_F(RfidDemo, DefaultRecordWrittenWithAnIdChangeAndReadBack) {
    ReaderAccess access;
    TCteckaRFID r;
    ASSERT_TRUE(ReadRfid(ctx, index, kRfidOwn, r, &access)) << said();
    EXPECT_TRUE(access.enciphered());
    record() = TCteckaRFID{};
    ctx.units[index].id = kRfidNewId;
    ctx.units[index].password = FactorySettings::current().password;
    ctx.units[index].name = TCteckaRFID{}.Popis;
    ASSERT_TRUE(WriteRfid(ctx, index, kRfidId, kRfidOwn, &access)) << said();
    EXPECT_EQ(installation().unit(kRfidId), nullptr);
    const std::vector<uint8_t> block0 = {
        kRfidNewId, 0x01, 0x99, 0x1E, 0x00, 0x44, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x11, 0x15, 0x16, 0x14,
        0x0A,       0x00, 0x03, 0x01, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(eepromOf(kRfidNewId, 0, 32), block0);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(eepromOf(kRfidNewId, 64 + 2 * i, 2), (std::vector<uint8_t>{0, 2})) << i;
    EXPECT_EQ(eepromOf(kRfidNewId, 80, 8), (std::vector<uint8_t>{'t', 'a', 'm', 'p', 'r', 'e', 'l', 0}));
    EXPECT_EQ(eepromOf(kRfidNewId, 112, 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(eepromOf(kRfidNewId, 115, 13), std::vector<uint8_t>(13, 0xFF));

    TCteckaRFID back;
    ASSERT_TRUE(ReadRfid(ctx, index, FactorySettings::current().password, back)) << said();
    EXPECT_EQ(back, TCteckaRFID{});
    EXPECT_TRUE(ui.messages.empty()) << said();
}

TEST_F(RfidDemo, ChangedSettingsSurviveAWriteAtTheSameId) {
    TCteckaRFID r = record();
    r.PeriodaCtecky = 5;
    r.DefaultLED = 0x22;
    r.Usporadani = {1, 0, 3, 0, 0, 0, 0, 0};
    r.ZpravaOtevreni = {1, 2, 255, 7, 0, 128, 1};
    r.OteviraniZarizeni[7] = 12;
    record() = r;
    ASSERT_TRUE(WriteRfidFromList(ctx, ctx.units, index)) << said();
    TCteckaRFID back;
    ASSERT_TRUE(ReadRfid(ctx, index, kRfidOwn, back)) << said();
    EXPECT_EQ(back, r);
}

// The write-all login: the last good password in silence, then the current one, then the prompt.
TEST_F(RfidDemo, LoginTriesStoredThenCurrentThenAsks) {
    const struct {
        const char* stored;
        const char* current;
        bool prompted;
    } cases[] = {
        {"kancl2024", "spatne", false},
        {"spatne", "kancl2024", false},
        {"spatne", "jine", true},
    };
    for (const auto& c : cases) {
        QString prepared = ctx.units[index].password;
        ASSERT_TRUE(PrepareUnit(ctx, kRfidId, UnitRfidReader, prepared)) << said();
        ui.passwordRequests.clear();
        ui.passwords = {PasswordReply{kRfidOwn}};
        ctx.currentPassword = QString::fromUtf8(c.current);
        QString stored = QString::fromUtf8(c.stored);
        const ReaderAccess access = LoginRfidReader(ctx, kRfidId, stored);
        EXPECT_TRUE(access.enciphered()) << c.stored << " " << c.current;
        EXPECT_EQ(stored, kRfidOwn);
        EXPECT_EQ(ui.passwordRequests.size(), c.prompted ? 1u : 0u) << c.stored << " " << c.current;
        EXPECT_TRUE(ui.messages.empty()) << said();
    }
}

} // namespace
} // namespace vesk
