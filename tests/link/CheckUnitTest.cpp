/*
 * Runs Bus::CheckUnit against a ConfiguratorPeer that answers configurator commands 0, 5 and 9 and
 * plays the checked unit's answers back through its polled inbox. Each test sets the type and
 * version answers, runs one check and compares the single user message, prefixed with ok or
 * failed, with the expected text. Further cases cover repeated queries, a silent configurator, a
 * wrong adapter kind and a link that is not ready.
 */
#include "BusPeer.h"
#include "link/UnitTypes.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Bytes;
using test::Msg;

constexpr int kCheckedUnit = 12;

// A type answer is a 9-byte type 7 message with the type in bytes 6 and 7, low byte first, so
// 0x1234 gives 0x34 then 0x12.
Bytes typeAnswer(int type, int from = kCheckedUnit) {
    return Msg({7, 255, static_cast<uint8_t>(from), 9, 0, 10, static_cast<uint8_t>(type),
                static_cast<uint8_t>(type >> 8), 0});
}

struct CheckUnitTest : test::BusFixture {
    std::unique_ptr<test::ConfiguratorPeer> peer;
    std::vector<Bytes> typeAnswers; // given to every type query
    std::vector<Bytes> versionAnswers;

    void SetUp() override {
        BusFixture::SetUp();
        peer = std::make_unique<test::ConfiguratorPeer>(*wire, clock);
        peer->commandReplies[0] = {255};
        peer->commandReplies[5] = {1};
        peer->commandReplies[9] = {1};
        // A carried query whose byte 5 is 9 gets the type answers and any other gets the version
        // answers. Each answer becomes ready 20 ms after the one before, the first 25 ms after the
        // query.
        peer->onMessage = [this](const Bytes& m) {
            const auto& answers = m[5] == 9 ? typeAnswers : versionAnswers;
            int delay = 5;
            for (const Bytes& a : answers)
                peer->unitSends(a, delay += 20);
        };
    }
    // Each check must leave exactly one message in the interaction; the result is that message's
    // text prefixed by ok or failed.
    QString run(int type = UnitRfidReader) {
        const bool ok = bus.CheckUnit(kCheckedUnit, type, UnitTypeName(type));
        EXPECT_EQ(ui.messages.size(), 1u);
        const QString text = ui.messages.empty() ? QString() : ui.messages.back().text;
        return (ok ? QStringLiteral("ok: ") : QStringLiteral("failed: ")) + text;
    }
};

TEST_F(CheckUnitTest, OneUnitOfTheExpectedTypeShowsItsVersion) {
    typeAnswers = {typeAnswer(UnitRfidReader)};
    // In this example the version shown, 9.5.2023, matches bytes 9, 8 and 7 of the answer (9, 5,
    // 23).
    versionAnswers = {Msg({7, 255, kCheckedUnit, 11, 0, 21, 0, 23, 5, 9, 0})};
    EXPECT_EQ(run(), QStringLiteral("ok: Zařízení typu Čtečka RFID\r\nVerze: 9.5.2023"));
    // Answers are collected in the configurator's receive mode 165 and the mode is reset after.
    EXPECT_TRUE(wrote({9, 3, 165}));
    EXPECT_TRUE(wrote({9, 3, 0}));
}

TEST_F(CheckUnitTest, TwoUnitsOnOneIdAreNamed) {
    // Two type answers to one query mean two units share ID 12, and the failure text lists both
    // type names.
    typeAnswers = {typeAnswer(UnitRfidReader), typeAnswer(UnitZL9)};
    EXPECT_EQ(run(), QStringLiteral("failed: 2 zařízení se stejným ID (12)\r\nČtečka RFID\r\nZL9"));
}

TEST_F(CheckUnitTest, OtherTypeIsNamedByItsIdentifier) {
    // A known type is named by its identifier and an unknown one by four upper-case hex digits, so
    // 63 shows as 003F.
    const std::pair<int, const char*> cases[] = {
        {UnitZL9, "failed: Zařízení není typ Čtečka RFID. DType=dtZL9"},
        {63, "failed: Zařízení není typ Čtečka RFID. DType=003F"},
        {0x1234, "failed: Zařízení není typ Čtečka RFID. DType=1234"},
    };
    for (auto [type, text] : cases) {
        ui.messages.clear();
        typeAnswers = {typeAnswer(type)};
        EXPECT_EQ(run(), QString::fromUtf8(text));
    }
}

TEST_F(CheckUnitTest, VersionOutcomes) {
    typeAnswers = {typeAnswer(UnitRfidReader)};
    // A version answer only 7 bytes long fails with its own text, while no version answer at all
    // fails like a silent unit.
    versionAnswers = {Msg({7, 255, kCheckedUnit, 7, 0, 0, 0})};
    EXPECT_EQ(run(), QStringLiteral("failed: Zařízení typu Čtečka RFID,\r\nNepodporuje verze nebo chyba"));
    ui.messages.clear();
    versionAnswers = {};
    EXPECT_EQ(run(), QStringLiteral("failed: Zařízení s číslem 12 neodpovídá"));
}

TEST_F(CheckUnitTest, SilentUnitIsAskedFiveTimes) {
    // With no answers the query is carried five times before the check fails.
    EXPECT_EQ(run(), QStringLiteral("failed: Zařízení s číslem 12 neodpovídá"));
    EXPECT_EQ(peer->carried.size(), 5u);
}

TEST_F(CheckUnitTest, SilentConfigurator) {
    // Without a reply to command 0 the check fails with the configurator text.
    peer->commandReplies.erase(0);
    EXPECT_EQ(run(), QStringLiteral("failed: USB konfigurátor neodpovídá, zkuste to znovu"));
}

TEST_F(CheckUnitTest, NeedsTheConfiguratorAndAReadyLink) {
    // An adapter kind other than the configurator fails the check. An IoError picked up by rxCount
    // leaves the link not ready, and the check then fails with a text starting with the link error
    // message.
    link.setAdapterKind(AdapterArdelV1Usb);
    EXPECT_EQ(run(), QStringLiteral(
                         "failed: Vybraný hardware není konfigurátor Vesk.\r\nVyberte konfigurátor Vesk."));
    ui.messages.clear();
    link.setAdapterKind(AdapterConfigurator);
    wire->failWith(FtStatus::IoError);
    link.rxCount();
    EXPECT_TRUE(run().startsWith(QStringLiteral("failed: Chyba při práci s konfiguračním zařízením")));
}

} // namespace
} // namespace vesk
