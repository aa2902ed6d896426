// The line check and settings against the simulated version 2 configurator, opened as the user
// opens it.
#include "configurator/ConfiguratorV2Line.h"
#include "session/DeviceContext.h"
#include "sim/SimAdapterSource.h"

#include "support/QtPrint.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Loads the simulated installation's adapters into the catalog and records, in offers, every line
// check the v2 configurator reports.
struct LineEndToEndTest : ::testing::Test {
    VirtualClock clock;
    test::ScriptedInteraction ui;
    DeviceContext ctx{clock, ui};
    std::shared_ptr<sim::Installation> installation{sim::Installation::demo()};
    std::vector<ConfiguratorLineCheck> offers;

    void SetUp() override {
        auto source = std::make_unique<sim::SimAdapterSource>(installation, clock);
        source->addInstallationAdapters();
        ctx.catalog.addSource(std::move(source));
        ctx.devices.setSettlingWait(false);
        // The callback only collects each check, so tests can count the offers and inspect their
        // proposals.
        InstallConfiguratorV2Check(ctx,
                                   [this](Bus&, const ConfiguratorLineCheck& c) { offers.push_back(c); });
        // One timer tick fills the device list from the catalog, so open can find the configurator
        // by name.
        ctx.devices.DeviceListTimerTimer();
    }
    // Selects the configurator v2 entry as the user would, which runs the line check, and reports
    // whether the link now has a configurator adapter.
    bool open() {
        ctx.devices.DeviceSelectChange(static_cast<int>(ctx.devices.items().indexOf("Vesk configurator v2")));
        return ctx.link.adapterKind() == AdapterConfigurator;
    }
};

TEST_F(LineEndToEndTest, AHighLineGetsItsSettingOnceWritten) {
    // A 12 V line with setting 0x10 gets exactly one proposal: 2.03125 V with divider 1.
    installation->configurator.lineVolts = 12.0;
    installation->configurator.setting = 0x10;
    ASSERT_TRUE(open());
    ASSERT_EQ(offers.size(), 1u);
    ASSERT_TRUE(offers[0].proposal);
    EXPECT_EQ(offers[0].proposal->volts, 2.03125);
    EXPECT_EQ(offers[0].proposal->divider, 1);

    ASSERT_TRUE(
        WriteComparatorSetting(ctx.bus, ctx.ui, offers[0].proposal->divider, offers[0].proposal->volts));
    // After the write the simulated unit holds 0x2D, and reading it back gives the same 2.03125 V.
    EXPECT_EQ(installation->configurator.setting, 0x2D);
    const auto s = ReadComparatorSetting(ctx.bus, ctx.ui);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->volts(), 2.03125);

    // Opening again adds no offer and shows no message, since the stored setting now suits the
    // line.
    ASSERT_TRUE(open());
    EXPECT_EQ(offers.size(), 1u) << "the setting suits the line now";
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('\n').toStdString();
}

TEST_F(LineEndToEndTest, ADeadLineIsLeftAlone) {
    // At 0.5 V no proposal is made and the user sees no message.
    installation->configurator.lineVolts = 0.5;
    installation->configurator.setting = 0x30;
    ASSERT_TRUE(open());
    EXPECT_TRUE(offers.empty());
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
} // namespace vesk
