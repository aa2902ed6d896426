#include "support/DemoConfiguratorFixture.h"

#include "readers/zl9/Zl9Codec.h"
#include "readers/zl9/Zl9Operations.h"
#include "shell/ShellOperations.h"
#include "sim/Zl9Firmware.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr int kZl9DemoId = 12;
const QString kZl9Own = QStringLiteral("tamprel");
const QString kZl9Level2 = QStringLiteral("sifra"); // the demo unit's second login

// The demo's ZL9 (ID 12) found and read as the main window's search does.
struct Zl9Demo : test::DemoConfiguratorTest {
    size_t index = 0;

    void SetUp() override {
        DemoConfiguratorTest::SetUp();
        ASSERT_TRUE(FastSearch(ctx, 1, 255));
        index = indexOf(kZl9DemoId);
        ui.progress().show();
        ASSERT_TRUE(ReadUnit(ctx, index)) << said();
        ui.messages.clear();
    }
    sim::UnitFirmware& zl9Unit(int id = kZl9DemoId) { return simUnit(id); }
    TZL9& record() { return *ctx.units[index].settingsAs<TZL9>(); }
    TZL9 readZl9(const QString& password, ReaderAccess* access = nullptr) {
        TZL9 r;
        EXPECT_TRUE(ReadZl9(ctx, index, password, r, access)) << said();
        return r;
    }
    std::string said() const { return ui.messageTexts().join('|').toStdString(); }
};

TEST_F(Zl9Demo, SearchReadsTheFactorySettings) {
    EXPECT_NE(dynamic_cast<sim::Zl9Firmware*>(&zl9Unit()), nullptr);
    TZL9 expected;
    expected.Popis = QStringLiteral("ZL9 alarm");
    expected.Heslo = kZl9Own;
    expected.CodeTable = zl9Unit().codeTable();
    EXPECT_EQ(record(), expected);
    EXPECT_EQ(ctx.units[index].codeTable, zl9Unit().codeTable());
}

TEST_F(Zl9Demo, ReadChangeWriteAndReadBack) {
    for (const QString& login : {kZl9Own, kZl9Level2}) {
        SCOPED_TRACE(login.toStdString());
        ReaderAccess access;
        TZL9 r = readZl9(login, &access);
        EXPECT_EQ(access.enciphered(), login == kZl9Level2);
        EXPECT_EQ(r, record());
        r.ReleCode = 0x34;
        r.CasRele1 = 65535;
        r.DidVirt1 = 1001;
        r.DidVirt2 = 2002;
        r.DidVirt3 = 3003;
        r.DidVirt4 = 4004;
        r.Code = {1, 2, 255, 4, 5, 6};
        r.TextAlarmu = login;
        record() = r;
        ASSERT_TRUE(WriteZl9(ctx, index, kZl9DemoId, ctx.units[index].password)) << said();
        // The unit holds the settings in clear whichever way they travelled.
        EXPECT_EQ(zl9Unit().eeprom()[10], 0x34);
        EXPECT_EQ(zl9Unit().eeprom()[82], 0xFF);
        EXPECT_EQ(readZl9(login), r);
        EXPECT_TRUE(ui.messages.empty()) << said();
    }
}

TEST_F(Zl9Demo, WriteMovesTheUnitToItsNewId) {
    record().Group = 7;
    ctx.units[index].id = 33;
    ASSERT_TRUE(WriteZl9(ctx, index, kZl9DemoId, kZl9Own)) << said();
    EXPECT_EQ(ctx.bus.QueryUnitType(33), UnitZL9);
    EXPECT_EQ(simUnit(33).eeprom()[15], 7);
}

TEST_F(Zl9Demo, WriteAllAndReadAllKeepTheRecord) {
    record().AkceByteID = 99;
    record().Zprava1 = {1, 2, 3, 6, 5, 6};
    const TZL9 written = record();
    ASSERT_TRUE(WriteZl9FromList(ctx, ctx.units, index)) << said();
    record() = TZL9{};
    ASSERT_TRUE(ReadUnit(ctx, index)) << said();
    EXPECT_EQ(record(), written);
}

} // namespace
} // namespace vesk
