/*
 * Drives the program's device list, Bluetooth search, direct links, rights and card reads against
 * the simulated demo installation, and checks what each step leaves in the shared DeviceContext.
 * The fixture adds the demo adapter source and a demo Bluetooth stack to one context and fills the
 * device list once, so every test starts by choosing an adapter by its list text. The link helpers
 * take a position in ctx.units (0 is the first controller found), while the memory read takes the
 * controller's ID. The radio pointer lets a test script link drops and see which connection the
 * program made.
 */
#include "session/DeviceContext.h"
#include "controllers/DirectLinkPaths.h"
#include "link/AdapterKinds.h"
#include "sim/Demo.h"
#include "sim/MaintenanceKey.h"
#include "sim/SimBluetooth.h"
#include "support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace vesk {
namespace {

// The program against the simulated installation of `--demo`: the Ardel 2015 controller
// "Hlavni vstup" (ID 1) on its USB port and by radio (00:1A:7D:DA:71:13), and "Zadni vchod"
// (ID 4) by radio only (00:1A:7D:DA:71:2C).
struct DemoEndToEnd : ::testing::Test {
    VirtualClock clock;
    test::ScriptedInteraction ui;
    DeviceContext ctx{clock, ui};

    sim::SimBluetooth* radio = nullptr;

    void SetUp() override {
        ctx.catalog.addSource(sim::makeDemoAdapterSource(clock));
        // The raw pointer is taken before ownership moves into the context; it stays usable while
        // ctx, a fixture member, holds the stack.
        std::unique_ptr<BluetoothStack> stack = sim::makeDemoBluetooth(clock);
        radio = static_cast<sim::SimBluetooth*>(stack.get());
        ctx.setBluetoothStack(std::move(stack));
        ctx.devices.setSettlingWait(false);
        // Fills the adapter list once by hand, so choose() finds its entries without waiting for a
        // timer.
        ctx.devices.DeviceListTimerTimer();
    }
    bool choose(const char* item) {
        // Matches the whole list text; an adapter that is not listed returns false, which the
        // tests turn into an assert failure.
        const qsizetype index = ctx.devices.items().indexOf(QString::fromLatin1(item));
        if (index < 0)
            return false;
        ctx.devices.DeviceSelectChange(static_cast<int>(index));
        return true;
    }
    // The controller's name as its settings page holds it (32 bytes at 256 + 36).
    QString nameInMemory(int unit) {
        std::array<uint8_t, 68> block{};
        ui.progress().show();
        const int got = ArdelLink(ctx.link, ctx.bus, ctx.ui).ArdelReadMemory32(unit, 256, block);
        ui.progress().hide();
        if (got != static_cast<int>(block.size()))
            return QStringLiteral("(read %1 bytes)").arg(got);
        // Takes bytes 36..67 of the block; the name ends at the first NUL, and with no NUL indexOf
        // gives -1, so left(-1) keeps all 32 bytes.
        QByteArray name(reinterpret_cast<const char*>(block.data() + 36), 32);
        return QString::fromLatin1(name.left(name.indexOf('\0')));
    }
};

TEST_F(DemoEndToEnd, DirectLinkOverTheControllersUsbPort) {
    ASSERT_TRUE(choose("Pristupovy system v.2"));
    ASSERT_EQ(ctx.link.adapterKind(), AdapterArdel2015Usb);
    EXPECT_TRUE(ctx.devices.infoText().startsWith("Verze:")) << ctx.devices.infoText().toStdString();

    StepSearchArdel2015Usb(ctx);
    ASSERT_EQ(ctx.units.size(), 1u);
    EXPECT_EQ(ctx.units[0].id, 1);
    EXPECT_EQ(ctx.units[0].type, 50);
    EXPECT_EQ(ctx.units[0].name, "Hlavni vstup");
    EXPECT_GT(ctx.units[0].cardCapacity, 0);

    // The settings page is read only with full access: the controller's password goes over the
    // cable as it is.
    ASSERT_TRUE(GetRightsDirect(ctx, 0, 5)) << ui.messageTexts().join("\n").toStdString();
    // Only the low seven bits are compared, so the top bit of the level does not count here.
    EXPECT_EQ(ctx.accessLevel() & 0x7F, 5);
    EXPECT_EQ(nameInMemory(1), "Hlavni vstup");
}

TEST_F(DemoEndToEnd, BluetoothSearchListsTheControllersByAddressAndName) {
    ASSERT_TRUE(choose("Bluetooth"));
    ASSERT_EQ(ctx.link.adapterKind(), AdapterBluetooth);
    BluetoothSearch(ctx);
    ASSERT_EQ(ctx.units.size(), 2u) << ui.messageTexts().join("\n").toStdString();
    EXPECT_EQ(ctx.units[0].btAddress, "00:1A:7D:DA:71:13");
    EXPECT_EQ(ctx.units[0].name, "Hlavni vstup");
    EXPECT_EQ(ctx.units[0].id, 1);
    EXPECT_EQ(ctx.units[1].btAddress, "00:1A:7D:DA:71:2C");
    EXPECT_EQ(ctx.units[1].name, "Zadni vchod");
    EXPECT_EQ(ctx.units[1].id, 4);
    for (const TSeznamZarizeni& unit : ctx.units)
        EXPECT_EQ(unit.type, 50);

    // The controller reached by radio only: version, ID, name and a memory block.
    ASSERT_TRUE(ConnectUnitBluetooth(ctx, 1));
    ArdelLink ardel = ArdelLinkFor(ctx, 1);
    EXPECT_EQ(ardel.ArdelVersion(), "2.3.2018");
    const ArdelIdentity who = ardel.ArdelReadIdAndName(0);
    EXPECT_EQ(who.id, 4);
    EXPECT_EQ(who.name, "Zadni vchod");
    ASSERT_TRUE(GetRightsDirect(ctx, 1, 5));
    EXPECT_EQ(nameInMemory(4), "Zadni vchod");
    EXPECT_TRUE(ReinitialiseBluetooth(ctx, 1));

    EndConfigAllUnitsDirect(ctx);
    EXPECT_EQ(ctx.accessLevel(), 0);
    EXPECT_FALSE(ctx.link.isOpen());
}

TEST_F(DemoEndToEnd, ABrokenRadioLinkIsMadeAgainWhenTheUserGoesOn) {
    ASSERT_TRUE(choose("Bluetooth"));
    ctx.options.config = false;
    BluetoothSearch(ctx);
    ASSERT_EQ(ctx.units.size(), 2u);
    ASSERT_TRUE(ConnectUnitBluetooth(ctx, 0));
    ASSERT_TRUE(GetRightsDirect(ctx, 0, 3));
    const auto firstLink = radio->lastConnection();

    // The simulated radio drops the connection after two more requests, so the card read fails
    // part way; the scripted Yes answers the one question that follows.
    radio->behaviour->dropAfterRequests = 2;
    ui.answers = {Answer::Yes};
    ui.progress().show();
    const ArdelSlotRead read = ReadArdel2015Cards(ctx, 0, 4);
    EXPECT_EQ(read.status, 4);
    EXPECT_EQ(ui.questions, QStringList{"Chyba při čtení dat. Pokračovat?"});
    EXPECT_EQ(radio->behaviour->drops, 1);
    EXPECT_NE(radio->lastConnection(), firstLink); // connected again
    EXPECT_TRUE(ctx.link.ready());
}

TEST_F(DemoEndToEnd, SuperModeByRadioOnlyWithTheUsersConsent) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The key file is looked up in the current directory, so the search runs inside a fresh
    // temporary directory and the old one is restored right after it.
    QDir::setCurrent(dir.path());
    {
        QFile key(QStringLiteral("SuperMode.txt"));
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(sim::maintenanceKeyLine(sim::kDefaultMaintenanceKey).toLatin1() + "\r\n");
    }
    ASSERT_TRUE(choose("Bluetooth"));
    ui.answers = {Answer::Yes};
    BluetoothSearch(ctx);
    QDir::setCurrent(previous);
    // Exactly one question is asked, and it names the radio-only controller by address and name;
    // answered Yes, the session ends at access level 90.
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(ui.questions[0].contains("00:1A:7D:DA:71:2C Zadni vchod"));
    EXPECT_EQ(ctx.units.size(), 2u);
    EXPECT_EQ(ctx.accessLevel(), 90);
}

} // namespace
} // namespace vesk
