#include "controllers/ControllerCodeTableOverBus.h"
#include "app/FactorySettings.h"
#include "app/IniFile.h"
#include "controllers/ArdelFirmwareConstants.h"
#include "link/AdapterKinds.h"
#include "link/Bus.h"
#include "readers/CodeTableFile.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/Configurator.h"
#include "sim/Installation.h"
#include "sim/SimTransport.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

std::shared_ptr<sim::Installation> installationFrom(const QByteArray& text) {
    IniFile ini;
    ini.parse(text);
    QString error;
    std::shared_ptr<sim::Installation> inst = sim::Installation::fromIni(ini, {}, &error);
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
    for (const char* answerType : {"3", "7"}) {
        SCOPED_TRACE(answerType);
        start(QByteArray("DoorAnswerType=") + answerType + "\n");
        V1DoorCommandOverBus door(bus, 2);
        LoginKey key{};
        const CodeTable& table = FactorySettings::current().codeTable;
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
    other[0] ^= 0xFF;
    ui.answers = {Answer::Retry, Answer::Abort};
    EXPECT_FALSE(RunV1DoorCommand(door, ui, AdapterConfigurator, other, firmware::kV1DoorHoldOpen, key));
    EXPECT_EQ(ui.questions, QStringList(2, QStringLiteral("Nemáte oprávnění (OpenExt 4). Opakovat?")));
    EXPECT_EQ(controller->doorOpenings, 0);

    ui.questions.clear();
    installation->unit(2)->setSilent(true);
    EXPECT_FALSE(RunV1DoorCommand(door, ui, AdapterConfigurator, FactorySettings::current().codeTable,
                                  firmware::kV1DoorHoldOpen, key));
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Zařízení neodpovídá (OpenExt 1). Opakovat?")});
}

} // namespace
} // namespace vesk
