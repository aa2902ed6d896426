/*
 * Tests the simulated demo installation that the program's --demo mode uses. The adapter source
 * and the Bluetooth stack are built over one shared Installation, so a controller renamed over USB
 * shows its new name by radio and on the bus, and the USB login still holds by radio. A second
 * controller answers only by radio. The INI tests check that unit keys become controller options,
 * memory contents, USB attachment and radio peers, and that each bad key is reported with its
 * section and key name.
 */
#include "sim/DirectLinkHarness.h"

#include "base/IniFile.h"
#include "link/UnitTypes.h"
#include "sim/Ardel2015Controller.h"
#include "sim/Demo.h"
#include "sim/SimAdapterSource.h"
#include "sim/SimBluetooth.h"

namespace vesk::test {
namespace {

using sim::Ardel2015Controller;

// The demo's adapters and radio, as `--demo` gives them to the program.
struct DemoFixture : ::testing::Test {
    VirtualClock clock;
    std::unique_ptr<AdapterSource> source = sim::makeDemoAdapterSource(clock);
    std::unique_ptr<BluetoothStack> radio = sim::makeDemoBluetooth(clock);

    // Picks the adapter by its description. The status starts as OtherError, so an open that never
    // sets Ok fails the check. Without a matching adapter the test fails and null is returned.
    std::unique_ptr<Transport> openUsb() {
        for (const AdapterInfo& a : source->list())
            if (a.description == QLatin1String("Pristupovy system v.2")) {
                FtStatus status = FtStatus::OtherError;
                auto t = source->open(a, status);
                EXPECT_EQ(status, FtStatus::Ok);
                return t;
            }
        ADD_FAILURE() << "no Ardel 2015 USB port";
        return nullptr;
    }
    // Connects on RFCOMM channel 1, and the stack's error text is printed if that fails.
    std::unique_ptr<Transport> openRadio(const char* address) {
        QString error;
        auto t = radio->connectRfcomm(QLatin1String(address), 1, error);
        EXPECT_TRUE(t) << qPrintable(error);
        return t;
    }
};

TEST_F(DemoFixture, AdapterSourceAndRadioShareOneInstallation) {
    // The casts rely on the demo factories returning the simulator's own types. The same
    // installation must be reached from the adapters, the radio and demoInstallation().
    auto& adapters = static_cast<sim::SimAdapterSource&>(*source);
    auto& stack = static_cast<sim::SimBluetooth&>(*radio);
    EXPECT_EQ(&adapters.installation(), &stack.installation());
    EXPECT_EQ(&adapters.installation(), sim::demoInstallation().get());

    QString error;
    const auto devices = radio->inquiry(error);
    ASSERT_EQ(devices.size(), 4u);
    const int classes[] = {0x020C, 0x1F00, 0x0404, 0x1F00};
    for (size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(devices[i].deviceClass(), classes[i]) << i;
    EXPECT_EQ(devices[1].name, QStringLiteral("Hlavni vstup"));
    EXPECT_EQ(devices[3].name, QStringLiteral("Zadni vchod"));
}

// Over USB the test enters configuration mode, logs in with the password, reads the 32-byte piece
// at 288, replaces everything from its fifth byte with the new name and writes it back. A write
// with address 0 and zero length commits the page. The USB link is closed before the radio link
// opens, so the radio link sees state that the controller keeps, not anything held by the link.
TEST_F(DemoFixture, OneControllerSeenFromUsbBluetoothAndTheBus) {
    auto usbTransport = openUsb();
    ASSERT_TRUE(usbTransport);
    DirectLink usb{clock, *usbTransport};
    // Log in over USB and rename the controller in its settings page.
    usb.send(pcMessage(1, 1, 1, {0x55, 0xAA}));
    ASSERT_TRUE(usb.await(7));
    usb.send(pcMessage(4, 1, 17, concat({5}, password16("tamprel"))));
    ASSERT_EQ((*usb.await(3))[6], 5);
    usb.send(pcMessage(1, 1, 27, concat(u32le(288), {32})));
    const auto old = usb.await(7);
    ASSERT_TRUE(old);
    // Answer data starts at byte 11, and the last byte is the check byte, so both are cut off.
    Bytes piece(old->begin() + 11, old->end() - 1);
    const QByteArray name = "Vratnice";
    std::fill(piece.begin() + 4, piece.end(), uint8_t{0});
    std::copy(name.begin(), name.end(), piece.begin() + 4);
    usb.send(pcMessage(1, 1, 26, concat(concat(u32le(288), {32}), piece)));
    ASSERT_TRUE(usb.await(7));
    usb.send(pcMessage(1, 1, 26, concat(u32le(0), {0, 0})));
    ASSERT_TRUE(usb.await(7));
    usbTransport->close();

    // By radio: the new name, and the login made over USB still holds (the same session).
    auto btTransport = openRadio("00:1A:7D:DA:71:13");
    ASSERT_TRUE(btTransport);
    DirectLink bt{clock, *btTransport, true};
    bt.send(pcMessage(1, 1, 28));
    EXPECT_EQ(bt.await(7), withCheck({7, 255, 1, 16, 0, 28, 8, 'V', 'r', 'a', 't', 'n', 'i', 'c', 'e'}));
    // Level 5 comes back by radio without any login, so the session started over USB is still
    // open.
    bt.send(pcMessage(3, 1, 5, {5}));
    EXPECT_EQ((*bt.await(3))[6], 5);
    bt.send(pcMessage(1, 1, 27, concat(u32le(1024), {32})));
    const auto card = bt.await(7);
    ASSERT_TRUE(card);
    EXPECT_EQ((*card)[11], 1); // the demo's master card

    // On the bus behind the configurator: the same controller at ID 1.
    SimHarness bus(sim::demoInstallation());
    bus.write(busFrame(7, pcMessage(1, 1, 28)));
    const auto onBus = bus.awaitMessage(7);
    ASSERT_TRUE(onBus);
    // On the bus the name follows the answer's header at byte 7 and runs up to the check byte.
    EXPECT_EQ(Bytes(onBus->begin() + 7, onBus->end() - 1), Bytes(name.begin(), name.end()));
    bus.write(busFrame(7, pcMessage(1, 1, 9)));
    EXPECT_EQ((*bus.awaitMessage(7))[6], UnitArdel2015);
}

TEST_F(DemoFixture, TheSecondControllerIsReachableOnlyByRadio) {
    SimHarness bus(sim::demoInstallation());
    // The second controller is not on the bus at all, so a type request to it goes unanswered.
    bus.write(busFrame(7, pcMessage(1, 4, 9)));
    EXPECT_FALSE(bus.awaitMessage(7));

    auto t = openRadio("00:1A:7D:DA:71:2C");
    ASSERT_TRUE(t);
    DirectLink bt{clock, *t, true};
    bt.send(pcMessage(1, 0, 20));
    // Firmware of 2.3.2018, older than the program's 14.6.2018 mark.
    EXPECT_EQ(bt.await(7), withCheck({7, 255, 4, 11, 0, 21, 1, 18, 3, 2}));
}

// Unit Brana has UsbPort=1 and Bus=0, so it is USB-attached and off the bus. MemoryType=2 gives
// 262144 bytes of records. Config1 is taken as given. The password is stored in the settings block
// starting at memory offset 276, SampleContents gives four cards, and the Bluetooth address makes
// it the only radio peer, named after the unit.
TEST(Ardel2015InstallationKeys, ControllerLinksAndSettingsFromTheFile) {
    IniFile ini;
    ini.parse(R"(
[Bluetooth]
InquiryMs=500

[Unit Brana]
ID=8
Type=50
Name=Brana
Password=brana1
UsbPort=1
Bus=0
MemoryType=2
RemoteAccess=2
Config1=0x0110
MaintenanceKey=00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F
EraseNeedsSuperMode=0
ReadCheckBlock=1
SampleContents=1
BluetoothAddress=00:1A:7D:DA:71:40

[Unit Dvere]
ID=9
Type=50
Password=
OpenLevel=3
Coded=1
)");
    QString error;
    const auto inst = sim::Installation::fromIni(ini, {}, &error);
    ASSERT_TRUE(inst) << qPrintable(error);
    auto* brana = dynamic_cast<Ardel2015Controller*>(inst->unit(8));
    ASSERT_TRUE(brana);
    EXPECT_FALSE(brana->options.onBus);
    EXPECT_FALSE(brana->options.eraseNeedsSuperMode);
    EXPECT_TRUE(brana->options.readCheckBlock);
    EXPECT_EQ(brana->setup().maintenanceKey[15], 0x0F);
    EXPECT_EQ(brana->memoryType(), 2);
    EXPECT_EQ(brana->records().size(), 262144u);
    EXPECT_EQ(brana->remoteAccess(), 2);
    EXPECT_EQ(brana->config1(), 0x0110u); // given: the Bluetooth bits are not added
    EXPECT_TRUE(brana->bluetoothOn());
    EXPECT_EQ(brana->password(), QByteArray("brana1"));
    EXPECT_EQ(brana->memory()[256 + 20], 'b'); // the password lives in the settings block
    EXPECT_EQ(*brana->cardCount(), 4u);
    EXPECT_EQ(inst->usbAttached, std::vector<Ardel2015Controller*>{brana});
    ASSERT_EQ(inst->bluetooth.peers.size(), 1u);
    EXPECT_EQ(inst->bluetooth.peers[0].name, QStringLiteral("Brana"));
    EXPECT_EQ(inst->bluetooth.peers[0].classOfDevice, 0x001F00);
    EXPECT_EQ(inst->bluetooth.peers[0].controller, brana);
    EXPECT_TRUE(inst->bluetooth.radio);
    EXPECT_EQ(inst->bluetooth.inquiryMs, 500);

    // The shared keys for the open level and enciphering land in the settings block.
    auto* dvere = dynamic_cast<Ardel2015Controller*>(inst->unit(9));
    ASSERT_TRUE(dvere);
    EXPECT_EQ(dvere->remoteAccess(), 2);
    EXPECT_TRUE(dvere->config1() & sim::ardel2015::kCoded);
    EXPECT_TRUE(dvere->password().isEmpty());
    // Unit Dvere has no USB port or address keys, so it adds neither a USB attachment nor a radio
    // peer.
    EXPECT_TRUE(inst->usbAttached.size() == 1 && inst->bluetooth.peers.size() == 1);
}

// Each text must be refused, and the error must begin with the section and key at fault. The cases
// are a short Bluetooth address, a short maintenance key, memory type 5, a device reusing a unit's
// address, a device with no address, and a negative InquiryMs.
TEST(Ardel2015InstallationKeys, ErrorsNameSectionAndKey) {
    const std::pair<QByteArray, QString> cases[] = {
        {"[Unit A]\nID=4\nType=50\nBluetoothAddress=00:1A:7D\n", QStringLiteral("[Unit A] BluetoothAddress")},
        {"[Unit A]\nID=4\nType=50\nMaintenanceKey=01 02\n", QStringLiteral("[Unit A] MaintenanceKey")},
        {"[Unit A]\nID=4\nType=50\nMemoryType=5\n", QStringLiteral("[Unit A] MemoryType")},
        {"[Unit A]\nID=4\nType=50\nBluetoothAddress=00:00:00:00:00:01\n[BluetoothDevice B]\n"
         "Address=00:00:00:00:00:01\n",
         QStringLiteral("[BluetoothDevice B] Address")},
        {"[BluetoothDevice B]\nName=x\n", QStringLiteral("[BluetoothDevice B] Address")},
        {"[Bluetooth]\nRadio=maybe\nInquiryMs=-1\n", QStringLiteral("[Bluetooth] InquiryMs")},
    };
    for (const auto& [text, where] : cases) {
        IniFile ini;
        ini.parse(text);
        QString error;
        EXPECT_FALSE(sim::Installation::fromIni(ini, {}, &error)) << text.constData();
        EXPECT_TRUE(error.startsWith(where)) << qPrintable(error);
    }
}

} // namespace
} // namespace vesk::test
