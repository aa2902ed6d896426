/*
 * Tests how a version 2 configurator decides whether its comparator setting suits the measured
 * line, and the exchanges that read, write and measure over a scripted link. The pure helpers come
 * first: the suitability rule, the proposal and quick choices, the threshold byte and the
 * measurement scaling. LineExchangeTest attaches a ScriptedTransport to a Link and marks the
 * adapter as a configurator. It binds a ScriptedConfigurator to the same wire, so the script
 * answers each bus call and its frames can be inspected. The opening check and Autoset run on top
 * of those exchanges.
 */
#include "configurator/ConfiguratorV2Line.h"
#include "session/DeviceContext.h"
#include "link/AdapterKinds.h"

#include "support/ScriptedConfigurator.h"
#include "support/QtPrint.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

using namespace test;

TEST(ConfiguratorLine, WhetherASettingSuitsTheLine) {
    // Each row gives a setting byte, a line voltage and what SettingUnsuitable must return. The
    // voltages in the comments follow code × 5/32 V, with the code in the low five bits and the
    // divider above it. The read test below confirms this for 0x2D: code 13 and divider 1, and 13
    // × 5/32 = 2.03125 V.
    struct Case {
        uint8_t setting;
        double line;
        bool unsuitable;
    };
    const Case cases[] = {
        {0x30, 12.0, true},  // 2.5 V is above 2.2 V for a high line
        {0x2D, 12.0, false}, // 2.03125 V, "50%"
        {0x0D, 12.0, true},  // right threshold, wrong divider
        {0x2B, 12.0, true},  // 1.71875 V: below 1.8 V
        {0x10, 5.0, false},  // 2.5 V, "100%"
        {0x12, 5.0, true},   // 2.8125 V
        {0x0E, 5.0, true},   // 2.1875 V: below 2.3 V
        {0x0F, 5.0, false},  // 2.34375 V
        {0x30, 5.0, true},   // "50%" on a low line
        {0x90, 5.0, false},  // bit 7 is not part of the setting
        {0x2D, 6.0, false},  // exactly 6 V is a high line for the check
        {0x10, 6.0, true},   {0x10, 5.99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << int(c.setting) << " at " << c.line << " V");
        // fromByte splits the byte before the check, so 0x90 and 0x10 give the same answer. The
        // trace names the setting and line of a failing row.
        EXPECT_EQ(SettingUnsuitable(ComparatorSetting::fromByte(c.setting), c.line), c.unsuitable);
    }
}

TEST(ConfiguratorLine, ProposalAndQuickChoices) {
    const struct {
        double line;
        double volts;
        int divider;
    } cases[] = {{12.0, 2.03125, 1}, {6.01, 2.03125, 1}, {6.0, 2.5, 0} /* a low line here */, {3.0, 2.5, 0}};
    // Each proposal's quickChoice equals its divider, so quick choice 0 is the low-line proposal
    // and 1 the high-line one. At exactly 6.0 V the proposal is the low-line one, while
    // SettingUnsuitable above treats 6.0 V as a high line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const LineProposal p = ProposalForLine(c.line);
        EXPECT_EQ(p.volts, c.volts);
        EXPECT_EQ(p.divider, c.divider);
        EXPECT_EQ(p.quickChoice, c.divider);
    }
    // Only indices 0 and 1 have a quick choice; any other index gives an empty optional.
    EXPECT_FALSE(QuickChoice(-1));
    EXPECT_FALSE(QuickChoice(2));
    EXPECT_EQ(QuickChoice(1)->volts, 2.03125);
}

TEST(ConfiguratorLine, ThresholdByteRoundsHalfToEvenAndMustFit) {
    // The byte is volts × 256/5 rounded half to even, e.g. 2.03125 × 51.2 = 104 exactly. It must
    // land in 0..255, so 255.5 steps, 5 V, negative values and NaN all give no byte.
    const struct {
        double volts;
        std::optional<uint8_t> byte;
    } cases[] = {
        {2.5, 128},
        {2.03125, 104},
        {0.5 * 5 / 256, 0},              // 0.5: ties to even
        {1.5 * 5 / 256, 2},              // 1.5
        {2.5 * 5 / 256, 2},              // 2.5
        {254.5 * 5 / 256, 254},          // 254.5
        {255 * 5.0 / 256, 255},          // 4.98 V
        {255.5 * 5 / 256, std::nullopt}, // rounds to 256: does not fit
        {5.0, std::nullopt},
        {100.0, std::nullopt},
        {-0.1, std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volts);
        EXPECT_EQ(ComparatorThresholdByte(c.volts), c.byte);
    }
}

TEST(ConfiguratorLine, MeasurementBytesToVolts) {
    // Line and third scale as byte × 30/256, so 102 is about 11.95 V. Second also carries a factor
    // of 1 + 0.66/12, and the last check shows that factor is dropped when the line byte is 0.
    const LineMeasurement m = DecodeLineMeasurement(102, 100, 110);
    EXPECT_DOUBLE_EQ(m.line, 102 * 30.0 / 256);
    EXPECT_DOUBLE_EQ(m.third, 110 * 30.0 / 256);
    EXPECT_DOUBLE_EQ(m.second, 100 * 30.0 / 256 * (1 + 0.66 / 12));
    EXPECT_DOUBLE_EQ(DecodeLineMeasurement(0, 100, 100).second, 100 * 30.0 / 256);
}

// The link shares the virtual clock and the bus reports through ui. wire stays a borrowed pointer
// once the link owns the transport. configurator is optional so a test can emplace a fresh script.
struct LineExchangeTest : ::testing::Test {
    VirtualClock clock;
    ScriptedInteraction ui;
    Link link{clock};
    Bus bus{link, ui};
    ScriptedTransport* wire = nullptr;
    std::optional<ScriptedConfigurator> configurator;

    void SetUp() override {
        auto t = std::make_unique<ScriptedTransport>(clock);
        wire = t.get();
        link.attach(std::move(t));
        link.setAdapterKind(AdapterConfigurator);
        configurator.emplace(*wire);
    }
};

TEST_F(LineExchangeTest, ComparatorFrames) {
    // Each write sends {18, 4, threshold byte, divider}, so 2.5 V becomes 128 and 2.03125 V
    // becomes 104, as in the byte test. Two writes cause four purges, two per write.
    EXPECT_TRUE(WriteComparatorSetting(bus, ui, 0, 2.5));
    EXPECT_TRUE(WriteComparatorSetting(bus, ui, 1, 2.03125));
    EXPECT_EQ(configurator->comparator, (std::vector<Bytes>{{18, 4, 128, 0}, {18, 4, 104, 1}}));
    EXPECT_EQ(wire->purges, 4) << "each exchange starts from an empty queue";
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LineExchangeTest, ComparatorRefusals) {
    const struct {
        const char* name;
        int divider;
        double volts;
        bool answered;
        QString message;
        bool sent;
    } cases[] = {
        {"5 V does not fit the byte", 0, 5.0, true, QStringLiteral("Chyba - Komparační napětí [V] (0-4,98)"),
         false},
        {"RefEdit's maximum", 0, 100.0, true, QStringLiteral("Chyba - Komparační napětí [V] (0-4,98)"),
         false},
        {"no such divider", 4, 2.5, true, QStringLiteral("Chyba - Vstupní dělička (0-3)"), false},
        {"no reply", 0, 2.5, false, QStringLiteral("Chyba při nastavení"), true},
    };
    // ui and the captured frames are reset on each row so that the messages and the sent count
    // belong to that row alone. Range errors stop the write before any frame goes out; only the
    // unanswered row sends its frame and then fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui = ScriptedInteraction();
        configurator->comparator.clear();
        configurator->answersComparator = c.answered;
        EXPECT_FALSE(WriteComparatorSetting(bus, ui, c.divider, c.volts));
        EXPECT_EQ(ui.messageTexts(), QStringList{c.message});
        EXPECT_EQ(configurator->comparator.size(), c.sent ? 1u : 0u);
    }
}

TEST_F(LineExchangeTest, SettingByteIsReadWithItsAddressChecked) {
    // 0x2D reads back as code 13 with divider 1, and the request frame is {20, 4, 2, 1}.
    configurator->setting = 0x2D;
    const auto s = ReadComparatorSetting(bus, ui);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->code, 13);
    EXPECT_EQ(s->divider, 1);
    EXPECT_EQ(wire->written.back(), (Bytes{20, 4, 2, 1}));

    // A reply that carries another address is refused, and so is no reply at all; both show the
    // same reading error.
    configurator->settingsAddress = 3;
    EXPECT_FALSE(ReadComparatorSetting(bus, ui));
    configurator->settingsAddress.reset();
    configurator->answersSettings = false;
    EXPECT_FALSE(ReadComparatorSetting(bus, ui));
    EXPECT_EQ(ui.messageTexts(), (QStringList{"Chyba při práci čtení dat", "Chyba při práci čtení dat"}));

    // With both the transport and the link's error state set, each of the three operations shows
    // LinkFailureText instead of its own message.
    ui = ScriptedInteraction();
    wire->failWith(FtStatus::IoError);
    link.setError(QStringLiteral("FT_Read"), FtStatus::IoError);
    EXPECT_FALSE(ReadComparatorSetting(bus, ui));
    EXPECT_FALSE(MeasureConfiguratorLine(bus, ui));
    EXPECT_FALSE(WriteComparatorSetting(bus, ui, 0, 2.5));
    EXPECT_EQ(ui.messageTexts(), (QStringList{LinkFailureText(), LinkFailureText(), LinkFailureText()}));
}

TEST_F(LineExchangeTest, NeedsChangeMeasuresALiveLine) {
    // The line bytes come from the lines queue, one per measurement: 43 is about 5.04 V, 102 about
    // 11.95 V and 25 about 2.93 V. A reading below 3 V is repeated, up to five measurements in
    // all. A line that never reaches 3 V, or never answers, needs no change, and each unanswered
    // reading adds one error message.
    const struct {
        const char* name;
        uint8_t setting;
        std::deque<uint8_t> lines;
        bool lineAnswers;
        bool needsChange;
        int measurements;
    } cases[] = {
        {"digital line, right setting", 0x10, {43}, true, false, 1},
        {"digital line, threshold too high", 0x12, {43}, true, true, 1},
        {"12 V line, digital setting", 0x30, {102}, true, true, 1},
        {"12 V line, right setting", 0x2D, {102}, true, false, 1},
        {"line comes up at the third reading", 0x30, {0, 10, 102}, true, true, 3},
        {"line stays below 3 V", 0x30, {25}, true, false, 5},
        {"line never measured", 0x30, {102}, false, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh configurator for each row resets its measurement counter and its answer flags.
        configurator.emplace(*wire);
        configurator->setting = c.setting;
        configurator->lines = c.lines;
        configurator->answersLine = c.lineAnswers;
        ui = ScriptedInteraction();
        EXPECT_EQ(ConfiguratorSettingNeedsChange(bus, ui), c.needsChange);
        EXPECT_EQ(configurator->measurements, c.measurements);
        EXPECT_EQ(ui.messageTexts().count(QStringLiteral("Chyba při čtení údajů o lince")),
                  c.lineAnswers ? 0 : 5);
    }
}

TEST_F(LineExchangeTest, OpeningCheckOffersTheWindowOnlyWhenNeeded) {
    // The offer callback stands in for the window and records the current setting and the proposal
    // it receives.
    std::vector<ConfiguratorLineCheck> offers;
    auto offer = [&](Bus&, const ConfiguratorLineCheck& c) { offers.push_back(c); };

    // 0x10 is a low-line setting (2.5 V, divider 100%) on a line of about 11.95 V, so the check
    // offers the high-line proposal.
    configurator->setting = 0x10;
    configurator->lines = {102};
    CheckConfiguratorV2Line(bus, ui, offer);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].current.code, 16);
    ASSERT_TRUE(offers[0].proposal);
    EXPECT_EQ(offers[0].proposal->volts, 2.03125);
    EXPECT_EQ(offers[0].proposal->divider, 1);
    EXPECT_EQ(ConfiguratorLineCheckText(offers[0]),
              QStringLiteral("Nastavení konfigurátoru neodpovídá lince (nyní 2,5 V, dělička 100%), návrh: "
                             "2,03125 V, dělička 50% (Linka s vyšším napětím)"));

    // 0x2D already suits a high line, so no second offer is made.
    configurator->setting = 0x2D;
    CheckConfiguratorV2Line(bus, ui, offer);
    EXPECT_EQ(offers.size(), 1u);
    EXPECT_TRUE(configurator->comparator.empty()) << "the check itself writes nothing";
}

TEST_F(LineExchangeTest, AutosetUsesOneReading) {
    // Autoset measures once, without the retries of the change check. 102 yields divider 1, and 10
    // (about 1.17 V) still yields divider 0 even though it is under 3 V. The failed third call
    // adds one measurement and one message.
    configurator->lines = {102};
    auto p = AutosetConfiguratorSetting(bus, ui);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->divider, 1);
    EXPECT_EQ(configurator->measurements, 1);

    configurator->lines = {10};
    p = AutosetConfiguratorSetting(bus, ui);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->divider, 0);

    configurator->answersLine = false;
    EXPECT_FALSE(AutosetConfiguratorSetting(bus, ui));
    EXPECT_EQ(configurator->measurements, 3);
    EXPECT_EQ(ui.messageTexts(), (QStringList{"Chyba při čtení údajů o lince"}));
}

TEST(ConfiguratorLine, WindowOnlyForAVersion2Configurator) {
    VirtualClock clock;
    ScriptedInteraction ui;
    DeviceContext ctx(clock, ui);
    // An empty context has no selected adapter, so there is no setting to show and no message is
    // raised.
    EXPECT_FALSE(ConfiguratorSettingForWindow(ctx)); // nothing selected
    EXPECT_TRUE(ui.messages.empty());
    // A v2 description passes even with a suffix; v1 and the bare name do not.
    EXPECT_TRUE(IsConfiguratorV2(QStringLiteral("Vesk configurator v2")));
    EXPECT_TRUE(IsConfiguratorV2(QStringLiteral("Vesk configurator v2 B")));
    EXPECT_FALSE(IsConfiguratorV2(QStringLiteral("Vesk configurator v1")));
    EXPECT_FALSE(IsConfiguratorV2(QStringLiteral("Vesk configurator")));
}

} // namespace
} // namespace vesk
