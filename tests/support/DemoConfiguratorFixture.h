/*
 * Connects a DeviceContext, on a virtual clock with scripted interaction, to the simulated demo
 * adapter source. SetUp selects that source's configurator entry and fails unless the link reports
 * a configurator adapter and is ready. Helpers reach the simulated installation and map unit IDs
 * to simulated units or to their index in the program's unit list.
 */
#pragma once

#include "session/DeviceContext.h"
#include "program/UnitTypeList.h"
#include "link/AdapterKinds.h"
#include "sim/Demo.h"
#include "sim/Installation.h"
#include "sim/SimAdapterSource.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

namespace vesk::test {

// The program against the built-in demo installation through its simulated configurator v2, in
// virtual time. Each test gets a fresh installation.
struct DemoConfiguratorTest : ::testing::Test {
    VirtualClock clock;
    ScriptedInteraction ui;
    DeviceContext ctx{clock, ui};
    sim::SimAdapterSource* source = nullptr;

    void SetUp() override {
        RegisterUnitTypes();
        auto s = sim::makeDemoAdapterSource(clock);
        // The raw pointer is taken before the source is moved into the catalog.
        source = static_cast<sim::SimAdapterSource*>(s.get());
        ctx.catalog.addSource(std::move(s));
        // Without the settling wait, one direct call of the timer handler fills the device list.
        ctx.devices.setSettlingWait(false);
        ctx.devices.DeviceListTimerTimer();
        const int index =
            static_cast<int>(ctx.devices.items().indexOf(QStringLiteral("Vesk configurator v2")));
        ASSERT_GE(index, 0);
        ctx.devices.DeviceSelectChange(index);
        ASSERT_EQ(ctx.link.adapterKind(), AdapterConfigurator);
        ASSERT_TRUE(ctx.link.ready());
        // Setup's messages are cleared so each test sees only its own.
        ui.messages.clear();
    }

    sim::Installation& installation() { return source->installation(); }
    sim::UnitFirmware& simUnit(int id) {
        sim::UnitFirmware* u = installation().unit(id);
        EXPECT_NE(u, nullptr) << id;
        return *u;
    }
    size_t indexOf(int id) {
        const auto i = ctx.units.findId(id);
        EXPECT_TRUE(i.has_value()) << id;
        // After recording the failure it falls back to index 0, so the test goes on instead of
        // dereferencing an empty optional.
        return i.value_or(0);
    }
};

} // namespace vesk::test
