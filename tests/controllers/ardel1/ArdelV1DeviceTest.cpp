/*
 * Runs the version 1 controller operations against the demo installation's controller at bus ID 2:
 * settings read and write, the card table, the capacity limit and the last presented medium. The
 * parameterized fixture runs each test twice. With false it goes over the configurator bus; with
 * true it first selects the controller's USB port and unlocks it. Each test calls an operation
 * with ctx and the unit at index 0, then checks both the unit record and the simulated
 * controller's own memory (config bytes, card slots, name). A bus-only suite repeats settings and
 * cards with the enciphered flag set, and a plain fixture reads a medium from the configurator's
 * iButton reader.
 */
#include "controllers/ardel1/ArdelV1Cards.h"
#include "controllers/ardel1/ArdelV1LastMedium.h"
#include "controllers/ardel1/ArdelV1Operations.h"
#include "controllers/ardel1/ArdelV1Settings.h"
#include "link/ArdelV1Protocol.h"
#include "link/UnitTypes.h"
#include "sim/ArdelV1BusFirmware.h"
#include "support/DemoConfiguratorFixture.h"

namespace vesk {
namespace {

constexpr int kSklad = 2; // the demo's version 1 controller

// Builds count distinct cards. When i % 3 == 1 the card is type 2 with a 12-digit id; otherwise i
// % 7 == 0 gives type 9 and the rest type 0, with 10 digits. The button test comes first, so i = 7
// is type 2, while i = 14 (14 % 3 == 2) is type 9.
std::vector<TKarta> manyCards(int count) {
    std::vector<TKarta> cards;
    for (int i = 0; i < count; ++i) {
        const bool button = i % 3 == 1;
        TKarta c;
        c.type = button ? 2 : (i % 7 == 0 ? 9 : 0);
        // Ids are 0x10000000 + i in hex, left-padded with zeros. For example, i = 0 gives
        // "0010000000", i = 1 gives "000010000001", and i = 10 gives "001000000A", since toUpper
        // turns Qt's lowercase hex digits into capitals.
        c.id = QStringLiteral("%1")
                   .arg(0x10000000u + static_cast<uint>(i), button ? 12 : 10, 16, QChar(u'0'))
                   .toUpper();
        // The name carries a non-ASCII letter, so the round trips also cover name encoding.
        c.name = QStringLiteral("Uživatel %1").arg(i);
        cards.push_back(c);
    }
    return cards;
}

// The program against the demo's controller through the configurator, and through its USB port.
struct ArdelV1Device : test::DemoConfiguratorTest, ::testing::WithParamInterface<bool> {
    // SetUp appends the Sklad unit and every test addresses it as index 0.
    size_t index = 0;
    // Non-owning pointer to the simulated controller behind the firmware; tests read and preset
    // its memory directly, bypassing the link.
    sim::ArdelV1Controller* controller = nullptr;

    void SetUp() override {
        DemoConfiguratorTest::SetUp();
        // A fatal assertion in SetUp keeps the test body from running, so the body never
        // dereferences a null controller.
        auto* firmware = dynamic_cast<sim::ArdelV1BusFirmware*>(&simUnit(kSklad));
        ASSERT_NE(firmware, nullptr);
        controller = firmware->controller().get();
        if (overUsb()) {
            // The USB port is found by its listed device name; a negative index means the demo did
            // not list it.
            const int port =
                static_cast<int>(ctx.devices.items().indexOf(QStringLiteral("Pristupovy system v.1")));
            ASSERT_GE(port, 0);
            ctx.devices.DeviceSelectChange(port);
            ASSERT_EQ(ctx.link.adapterKind(), AdapterArdelV1Usb);
            // What "Odemknout" does before the cards are touched.
            ASSERT_EQ(UnlockV1(ctx.link, QStringLiteral("tamprel")), V1Status::Done);
        }
        // The record is named like the controller's stored description, which the settings tests
        // compare against.
        TSeznamZarizeni& unit = ctx.units.appendFoundUnit(kSklad, UnitArdelV1);
        unit.name = QStringLiteral("Sklad");
        index = 0;
        // Cleared so that each test's message checks see only the messages its own calls produced.
        ui.messages.clear();
        ui.progress().show();
    }
    bool overUsb() const { return GetParam(); }
    // Sets the V1Coded bit in config byte 6 straight in the controller's memory, before any read,
    // so the program meets an already enciphered bus.
    void encipherTheBus() { controller->config[6] |= V1Coded; }
};

TEST_P(ArdelV1Device, SettingsReadChangeWriteReadBack) {
    // The joined messages are printed on failure to show why the read was refused.
    ASSERT_TRUE(ReadV1Settings(ctx, index)) << ui.messageTexts().join(u'|').toStdString();
    TKonfigurace& k = ctx.units[index].config;
    EXPECT_EQ(k.DevID, kSklad);
    // The demo controller starts with 30 in its lock-time byte.
    EXPECT_EQ(k.CasZamku, 30);
    EXPECT_EQ(k.KPopis, QStringLiteral("Sklad"));
    k.CasZamku = 55;
    k.MasterModeTimeout = 7;
    k.KPopis = QStringLiteral("Sklad sever");
    ASSERT_EQ(WriteV1Settings(ctx, index), V1SettingsWrite::Written)
        << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(ctx.units[index].name, QStringLiteral("Sklad sever"));
    // Config byte 1 holds the lock time unscaled, so the 55 set on the record lands there as 55.
    EXPECT_EQ(controller->config[1], 55);
    EXPECT_EQ(controller->name(), QByteArray("Sklad sever"));

    // The record is wiped so that the read-back cannot pass on values left over from the write.
    k = {};
    ASSERT_TRUE(ReadV1Settings(ctx, index));
    EXPECT_EQ(k.CasZamku, 55);
    EXPECT_EQ(k.MasterModeTimeout, 7);
    // Messages are never cleared in this test, so this covers the read, the write and the
    // read-back together.
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join(u'|').toStdString();
}

TEST_P(ArdelV1Device, TwoHundredCardsWrittenAndReadBack) {
    // The comparison at the end checks type, id and name of all 200 cards in order.
    const std::vector<TKarta> cards = manyCards(200);
    ctx.units[index].cards = cards;
    ASSERT_TRUE(WriteV1Cards(ctx, index)) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(controller->cardCount(), 200);
    ctx.units[index].cards.clear();
    ASSERT_TRUE(ReadV1Cards(ctx, index)) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(ctx.units[index].cards, cards);
}

TEST_P(ArdelV1Device, AFullTableIsWrittenOneMoreIsRefusedBeforeSending) {
    // The capacity is asked from the controller itself, so the test follows whatever table size
    // the simulation has.
    const int capacity = ReadV1Capacity(ctx, index);
    ASSERT_GT(capacity, 0);
    ctx.units[index].cards = manyCards(capacity + 1);
    const int before = controller->cardCount();
    // One card over capacity must fail before anything is sent: the controller's count below stays
    // at its earlier value.
    EXPECT_FALSE(WriteV1Cards(ctx, index));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Příliš mnoho karet, nevejdou se do paměti")});
    EXPECT_EQ(controller->cardCount(), before);

    ui.messages.clear();
    // Dropping the extra card leaves exactly capacity cards, which must be written in full.
    ctx.units[index].cards.pop_back();
    ASSERT_TRUE(WriteV1Cards(ctx, index)) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(controller->cardCount(), capacity);
}

TEST_P(ArdelV1Device, NeverLoadedSettingsSendNothing) {
    // DevID 0 marks settings that were never read from the controller, so the write must refuse
    // without touching the link.
    ctx.units[index].config.DevID = 0;
    const auto before = controller->config;
    EXPECT_EQ(WriteV1Settings(ctx, index), V1SettingsWrite::NotLoaded);
    EXPECT_FALSE(V1SettingsWriteNote(V1SettingsWrite::NotLoaded).isEmpty());
    // The whole config array is compared, so even one sent byte would fail the test.
    EXPECT_EQ(controller->config, before);
}

TEST_P(ArdelV1Device, LastPresentedMedium) {
    // Simulates a type-2 medium with these six bytes being presented at the reader.
    controller->presentCard(2, QByteArray::fromHex("0A0B0C0D0E0F"));
    const V1MediumRead read = ReadV1LastMedium(ctx, index, V1CardSource::Controller);
    // On failure the variant holds the error text, which is printed.
    ASSERT_TRUE(std::holds_alternative<V1PresentedMedium>(read)) << std::get<QString>(read).toStdString();
    // The id is the six presented bytes as uppercase hex.
    EXPECT_EQ(std::get<V1PresentedMedium>(read).id, QStringLiteral("0A0B0C0D0E0F"));
    EXPECT_EQ(std::get<V1PresentedMedium>(read).type, 2);
}

// Names the instances "Bus" (false) and "Usb" (true).
INSTANTIATE_TEST_SUITE_P(Links, ArdelV1Device, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Usb" : "Bus"; });

using ArdelV1Enciphered = ArdelV1Device;

TEST_P(ArdelV1Enciphered, SettingsAndCardsOverAnEncipheredBus) {
    encipherTheBus();
    ASSERT_TRUE(ReadV1Settings(ctx, index)) << ui.messageTexts().join(u'|').toStdString();
    TKonfigurace& k = ctx.units[index].config;
    EXPECT_EQ(k.CasZamku, 30);
    k.CasZamku = 77;
    k.KPopis = QStringLiteral("Jinak");
    k.KHeslo = QStringLiteral("nove");
    // NumbersOnly: the numeric settings are written while the description and password are held
    // back.
    EXPECT_EQ(WriteV1Settings(ctx, index), V1SettingsWrite::NumbersOnly);
    EXPECT_EQ(controller->config[1], 77);
    // Password and description cannot travel enciphered: neither the record nor the unit claims them.
    EXPECT_EQ(ctx.units[index].name, QStringLiteral("Sklad"));
    EXPECT_EQ(controller->name(), QByteArray("Sklad"));
    EXPECT_NE(ctx.units[index].password, QStringLiteral("nove"));

    const std::vector<TKarta> cards = manyCards(200);
    ctx.units[index].cards = cards;
    ASSERT_TRUE(WriteV1Cards(ctx, index)) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(controller->cardCount(), 200);
    // Slot 5 of the controller's memory must decode with DecodeV1Card back to the card that was
    // sent.
    EXPECT_EQ(DecodeV1Card(std::span<const uint8_t, 32>(controller->cardSlot(5).data(), 32)), cards[5]);
    ctx.units[index].cards.clear();
    ASSERT_TRUE(ReadV1Cards(ctx, index)) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(ctx.units[index].cards, cards);
}

// Only the bus parameter is instantiated for the enciphered suite.
INSTANTIATE_TEST_SUITE_P(Bus, ArdelV1Enciphered, ::testing::Values(false));

using ArdelV1Demo = test::DemoConfiguratorTest;

TEST_F(ArdelV1Demo, ConfiguratorIButtonReading) {
    ctx.units.appendFoundUnit(kSklad, UnitArdelV1);
    // The configurator's last read iButton; the id is expected from the six bytes after the
    // leading one.
    installation().configurator.card = {64, 1, 2, 3, 4, 5, 6};
    const V1MediumRead read = ReadV1LastMedium(ctx, 0, V1CardSource::ConfiguratorIButton);
    ASSERT_TRUE(std::holds_alternative<V1PresentedMedium>(read)) << std::get<QString>(read).toStdString();
    EXPECT_EQ(std::get<V1PresentedMedium>(read).typeName, QStringLiteral("iButton"));
    EXPECT_EQ(std::get<V1PresentedMedium>(read).id, QStringLiteral("010203040506"));
}

} // namespace
} // namespace vesk
