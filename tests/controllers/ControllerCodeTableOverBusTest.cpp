/*
 * Runs the bus side of v1 door commands and of code-table transfers against simulated units behind
 * a simulated configurator, in virtual time. Each fixture's start() builds an installation from
 * INI text and attaches a transport to a configurator that wraps it. It then sets the
 * configurator's line settings and adapter kind, resets the configurator and gives it the PC's bus
 * address, all before any unit is reached. The first fixture works through a Bus directly; the
 * second works through a DeviceContext whose unit list gets the installation's first unit.
 */
#include "controllers/ControllerCodeTableOverBus.h"
#include "session/DeviceContext.h"
#include "cipher/FactorySettings.h"
#include "base/IniFile.h"
#include "cipher/ArdelFirmwareConstants.h"
#include "link/AdapterKinds.h"
#include "link/Bus.h"
#include "cipher/CodeTableFile.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/Configurator.h"
#include "sim/Installation.h"
#include "sim/SimTransport.h"
#include "sim/UnitFirmware.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

std::shared_ptr<sim::Installation> installationFrom(const QByteArray& text) {
    IniFile ini;
    ini.parse(text);
    QString error;
    std::shared_ptr<sim::Installation> inst = sim::Installation::fromIni(ini, {}, &error);
    // A parse error is recorded as a test failure with its text, and the null installation is
    // still returned.
    EXPECT_TRUE(inst) << qPrintable(error);
    return inst;
}

// The program's bus operations against a simulated v1 controller (ID 2) behind the configurator,
// in virtual time.
struct V1ControllerOnTheBus : ::testing::Test {
    VirtualClock clock;
    test::ScriptedInteraction ui;
    Link link{clock};
    Bus bus{link, ui};
    std::shared_ptr<sim::Installation> installation;
    std::shared_ptr<sim::ArdelV1Controller> controller;

    void start(const QByteArray& unitKeys = {}) {
        installation = installationFrom("[Unit Sklad]\nID=2\nType=39\nName=Sklad\n" + unitKeys);
        // The reference cast throws std::bad_cast if unit 2 is not v1 bus firmware.
        controller = dynamic_cast<sim::ArdelV1BusFirmware&>(*installation->unit(2)).controller();
        link.attach(
            std::make_unique<sim::SimTransport>(std::make_shared<sim::Configurator>(installation), clock));
        ASSERT_TRUE(link.configure(LineSettingsForKind(AdapterConfigurator)));
        link.setAdapterKind(AdapterConfigurator);
        ASSERT_TRUE(bus.ResetConfigurator());
        ASSERT_TRUE(bus.SetConfiguratorId(bus::kPcAddress));
    }
};

TEST_F(V1ControllerOnTheBus, DoorCommandHoldsAndReleasesTheDoorWhateverTheAnswerType) {
    // start() runs again for each answer type, replacing the installation and the transport; both
    // types must give the same door behaviour.
    for (const char* answerType : {"3", "7"}) {
        SCOPED_TRACE(answerType);
        start(QByteArray("DoorAnswerType=") + answerType + "\n");
        V1DoorCommandOverBus door(bus, 2);
        LoginKey key{};
        const CodeTable& table = FactorySettings::current().codeTable;
        // The key is updated in place by each command, so the release below is checked against the
        // key that the hold left.
        ASSERT_TRUE(RunV1DoorCommand(door, ui, AdapterConfigurator, table, firmware::kV1DoorHoldOpen, key));
        EXPECT_TRUE(controller->doorHeldOpen);
        EXPECT_EQ(controller->doorOpenings, 1);
        const LoginKey first = key;
        EXPECT_NE(first, LoginKey{}); // the unit's fresh key replaced the old one

        ASSERT_TRUE(RunV1DoorCommand(door, ui, AdapterConfigurator, table, firmware::kV1DoorRelease, key));
        EXPECT_FALSE(controller->doorHeldOpen);
        EXPECT_NE(key, first); // every command is keyed afresh
        EXPECT_TRUE(ui.questions.empty());
    }
}

TEST_F(V1ControllerOnTheBus, DoorCommandRefusedOrUnanswered) {
    start();
    V1DoorCommandOverBus door(bus, 2);
    LoginKey key{};
    CodeTable other = FactorySettings::current().codeTable;
    // Flipping the first table byte makes the unit refuse the command; Retry repeats it once and
    // Abort ends it, so the same question appears twice.
    other[0] ^= 0xFF;
    ui.answers = {Answer::Retry, Answer::Abort};
    EXPECT_FALSE(RunV1DoorCommand(door, ui, AdapterConfigurator, other, firmware::kV1DoorHoldOpen, key));
    EXPECT_EQ(ui.questions, QStringList(2, QStringLiteral("Nemáte oprávnění (OpenExt 4). Opakovat?")));
    EXPECT_EQ(controller->doorOpenings, 0);

    ui.questions.clear();
    // A silent unit is reported with the no-answer text and OpenExt 1 instead of 4.
    installation->unit(2)->setSilent(true);
    EXPECT_FALSE(RunV1DoorCommand(door, ui, AdapterConfigurator, FactorySettings::current().codeTable,
                                  firmware::kV1DoorHoldOpen, key));
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Zařízení neodpovídá (OpenExt 1). Opakovat?")});
}

// The code-table transfers through a device context, as the controller windows and veskctl run them.
struct ControllerTableOverBus : ::testing::Test {
    VirtualClock clock;
    test::ScriptedInteraction ui;
    DeviceContext ctx{clock, ui};
    std::shared_ptr<sim::Installation> installation;

    void start(const QByteArray& unitSection) {
        installation = installationFrom(unitSection);
        ctx.link.attach(
            std::make_unique<sim::SimTransport>(std::make_shared<sim::Configurator>(installation), clock));
        ASSERT_TRUE(ctx.link.configure(LineSettingsForKind(AdapterConfigurator)));
        ctx.link.setAdapterKind(AdapterConfigurator);
        ASSERT_TRUE(ctx.bus.ResetConfigurator());
        ASSERT_TRUE(ctx.bus.SetConfiguratorId(bus::kPcAddress));
        const sim::UnitFirmware& unit = *installation->units().front();
        // The context's unit list gets the first simulated unit, so position 0 in the transfers
        // below refers to it.
        ctx.units.appendFoundUnit(unit.id(), unit.setup().type);
        ui.progress().show();
    }
    CodeTable randomTable() const { return NewRandomCodeTable(); }
};

TEST_F(ControllerTableOverBus, Ardel2015PageKeepsTheBytesAfterTheTable) {
    start("[Unit Hlavni]\nID=1\nType=50\nName=Hlavni vstup\n");
    const sim::Bytes& memory = installation->unit(1)->memory();
    ASSERT_GE(memory.size(), 512u);
    // The controller keeps its settings in the rest of the page.
    const sim::Bytes rest(memory.begin() + 256, memory.begin() + 512);
    // The second half of the page must hold something besides 0xFF, or the check after the write
    // would prove nothing.
    ASSERT_NE(std::count(rest.begin(), rest.end(), 0xFF), 256);

    ControllerCodeTableOverBus bus(ctx, 0);
    const CodeTable table = randomTable();
    ASSERT_TRUE(WriteV2ControllerCodeTable(bus, ui, false, table))
        << ui.messageTexts().join(u'|').toStdString();
    // The 256-byte table lands at the start of the page, and bytes 256..511 are left unchanged.
    EXPECT_TRUE(std::equal(table.begin(), table.end(), memory.begin()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), memory.begin() + 256));
}

TEST_F(ControllerTableOverBus, V1EncipheredLinkAsksFirstAndNoLeavesTheTable) {
    start("[Unit Sklad]\nID=2\nType=39\nName=Sklad\n");
    ctx.units[0].config.Config1 |= 0x04; // "Šifrovat" in the record
    ControllerCodeTableOverBus bus(ctx, 0);
    bool switchedOff = false;
    // The callback stands in for switching the encipherment off: it records the call, expects no
    // read first, and returns false so the read still fails.
    bus.switchOff = [&](bool readFirst) {
        switchedOff = true;
        EXPECT_FALSE(readFirst);
        return false;
    };
    CodeTable table{};
    ui.answers = {Answer::No};
    // Answered No, nothing is switched off, the table is left as it was and configuration mode is
    // ended.
    EXPECT_FALSE(ReadControllerCodeTable(bus, ui, ControllerVersion::V1, AdapterConfigurator, true, table));
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral(
                                "Před čtením kódovací tabulky musíte zrušit kódování. Chcete toto provést")});
    EXPECT_FALSE(switchedOff);
    EXPECT_EQ(table, CodeTable{});
    EXPECT_EQ(ctx.accessLevel(), 0); // configuration mode ended

    ui.answers = {Answer::Yes};
    // Answered Yes, the switch-off runs, and its false result makes the read fail.
    EXPECT_FALSE(ReadControllerCodeTable(bus, ui, ControllerVersion::V1, AdapterConfigurator, true, table));
    EXPECT_TRUE(switchedOff);
}

} // namespace
} // namespace vesk
