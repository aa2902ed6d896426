/*
 * Tests the Bluetooth side of the link layer: parsing and formatting of Bluetooth addresses, the
 * class-of-device bit rules, the serial-port binding and BluetoothLink on a scripted stack, and
 * RfcommTransport on a real Unix socket pair. The binding tests share one VirtualClock between the
 * Link and the scripted stack, so waits advance virtual time and the tests can assert exact
 * elapsed milliseconds. The device-selection test shows that the Bluetooth item appears only when
 * the stack reports a radio.
 */
#include "link/AdapterCatalog.h"
#include "link/AdapterKinds.h"
#include "link/BTSerialPortBinding.h"
#include "link/BluetoothAddress.h"
#include "link/BluetoothLink.h"
#include "link/Bus.h"
#include "link/DeviceSelection.h"
#include "link/QtBluetoothStack.h"
#include "link/RfcommTransport.h"
#include "support/ScriptedBluetooth.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace vesk {
namespace {

// The first text field becomes the top byte: shifting right by 40 leaves 0x00 and the low byte is
// 0x13. Normalizing pads one-digit fields ("3" to "03") and upper-cases them.
TEST(BluetoothAddressTest, TextFormMostSignificantByteFirst) {
    const auto address = ParseBluetoothAddress("00:1A:7D:DA:71:13");
    ASSERT_TRUE(address);
    EXPECT_EQ(*address, 0x001A7DDA7113u);
    EXPECT_EQ(*address >> 40, 0x00u);
    EXPECT_EQ(*address & 0xFF, 0x13u);
    EXPECT_EQ(FormatBluetoothAddress(*address), "00:1A:7D:DA:71:13");
    EXPECT_EQ(FormatBluetoothAddress(0xFFEEDDCCBBAAu), "FF:EE:DD:CC:BB:AA");
    EXPECT_EQ(NormalizeBluetoothAddress("0:1a:7d:da:71:3"), "00:1A:7D:DA:71:03");
}

// The cases cover an empty string, too few or too many fields, an empty field, a three-digit
// field, a non-hex digit, a sign, a space and dashes as separators.
TEST(BluetoothAddressTest, OnlySixHexadecimalFields) {
    for (const char* bad :
         {"", "00:1A:7D:DA:71", "00:1A:7D:DA:71:13:00", "00:1A:7D:DA:71:", "00:1A:7D:DA:71:113",
          "00:1A:7D:DA:71:G3", "00:1A:7D:DA:71:+3", "00:1A:7D:DA:71: 3", "00-1A-7D-DA-71-13"})
        EXPECT_FALSE(ParseBluetoothAddress(QString::fromLatin1(bad))) << bad;
    // Normalizing text that does not parse leaves it unchanged and does not fail.
    EXPECT_EQ(NormalizeBluetoothAddress("kein"), "kein");
}

// Class-of-device layout: bits 0-1 format, bits 2-7 minor class, bits 8-12 major class, bits 13-23
// service classes. A controller has major class 0x1F with a zero minor class; the format and
// service bits are ignored.
TEST(BluetoothClassTest, ControllersAreUncategorisedWithoutMinorClass) {
    const struct {
        int classOfDevice;
        bool controller;
    } cases[] = {
        {0x001F00, true},  {0x001F01, true},  {0x001F03, true}, // format bits do not count
        {0x201F00, true},                                       // a service bit does not either
        {0x001F04, false}, {0x5A020C, false},                   // minor class set; a telephone
        {0x000F00, false}, {0x000000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsControllerDeviceClass(c.classOfDevice), c.controller) << std::hex << c.classOfDevice;

    // For 0x5A020E, deviceClass masks off the format and service bits (0x020C), majorClass keeps
    // bits 8-12 (0x0200), and serviceClasses is 0x5A020E >> 13 = 0x2D0.
    BtDevice d;
    d.classOfDevice = 0x5A020E;
    EXPECT_EQ(d.deviceClass(), 0x020C);
    EXPECT_EQ(d.majorClass(), 0x0200);
    EXPECT_EQ(d.serviceClasses(), 0x2D0);
}

TEST(BluetoothClassTest, RebuiltFromTheSplitFields) {
    // QtBluetooth reports service classes from bit 16, the major class and the minor class apart.
    EXPECT_EQ(ClassOfDeviceFromParts(0x5A, 2, 3), 0x5A020C);
    EXPECT_EQ(ClassOfDeviceFromParts(0, 31, 0), 0x001F00);
    EXPECT_TRUE(IsControllerDeviceClass(ClassOfDeviceFromParts(0x20, 31, 0)));
}

// The Link and the scripted stack share one virtual clock, so Receive timeouts and settle delays
// advance without real sleeping.
struct BindingTest : ::testing::Test {
    VirtualClock clock;
    Link link{clock};
    test::ScriptedInteraction ui;
    test::ScriptedBluetooth stack{clock};
};

TEST_F(BindingTest, ErrorTexts) {
    // A channel of 0 is rejected when the binding is constructed, before any connect.
    BTSerialPortBinding noChannel(stack, link, "00:1A:7D:DA:71:13", 0);
    EXPECT_EQ(noChannel.error(), "ChannelID should be a positive int value");

    BTSerialPortBinding binding(stack, link, "00:1A:7D:DA:71:13", 1);
    EXPECT_EQ(binding.error(), "");
    uint8_t buffer[4];
    // Receive and Send before a successful Connect fail with -1 and report "Cannot connect".
    EXPECT_EQ(binding.Receive(buffer), -1);
    EXPECT_EQ(binding.error(), "Cannot connect");
    EXPECT_EQ(binding.Send(buffer), -1);

    // A refusal text set for an address becomes the binding's error when Connect fails.
    stack.refuse["00:1A:7D:DA:71:13"] = "Cannot create socket";
    EXPECT_FALSE(binding.Connect());
    EXPECT_EQ(binding.error(), "Cannot create socket");

    BTSerialPortBinding badAddress(stack, link, "nowhere", 1);
    EXPECT_FALSE(badAddress.Connect());
    EXPECT_EQ(badAddress.error(), "Cannot connect");
    // Only the refused attempt is counted; the "nowhere" binding fails before calling the stack.
    EXPECT_EQ(stack.connects.size(), 1u); // the unparsable address never reached the stack
}

TEST_F(BindingTest, ConnectedSocketIsTheLink) {
    {
        // The lower-case address reaches the stack in upper case, as the next assertion checks.
        BTSerialPortBinding binding(stack, link, "00:1a:7d:da:71:13", 1);
        ASSERT_TRUE(binding.Connect());
        EXPECT_EQ(stack.connects.back(), std::make_pair(QString("00:1A:7D:DA:71:13"), 1));
        EXPECT_TRUE(link.isOpen());
        // The socket returned by the stack becomes the Link's transport, so Link and binding read
        // the same stream.
        EXPECT_EQ(link.transport(), stack.lastSocket);

        const uint8_t out[] = {1, 2, 3};
        EXPECT_EQ(binding.Send(out), 3);
        EXPECT_EQ(stack.lastSocket->written.back(), (test::Bytes{1, 2, 3}));

        uint8_t in[8];
        // With no data, Receive returns 0 after a 300 ms wait of virtual time.
        EXPECT_EQ(binding.Receive(in), 0); // nothing within 300 ms
        EXPECT_EQ(clock.nowMs(), 300);
        // Data arriving 100 ms into the wait ends it early, and both bytes are returned.
        stack.lastSocket->deliverAfter(100, {7, 8});
        EXPECT_EQ(binding.Receive(in), 2);
        EXPECT_EQ(in[1], 8);
    }
    // Destroying the binding closes the socket, and with it the link.
    EXPECT_FALSE(link.isOpen());
}

TEST_F(BindingTest, ListedControllersOnly) {
    // connectListed accepts only addresses from the last inquiry. Any other address shows a
    // message and makes no connect call. The match ignores case.
    BluetoothLink bt(link, ui);
    bt.setStack(&stack);
    stack.devices = {test::ScriptedBluetooth::device("00:1A:7D:DA:71:13", "Ardel", 0x1F00)};
    stack.devices[0].channel = 3;
    bt.inquire();
    EXPECT_FALSE(bt.connectListed("00:1A:7D:DA:71:14"));
    EXPECT_EQ(ui.messageTexts(), QStringList{"Zařízení nenalezeno"});
    EXPECT_TRUE(stack.connects.empty());

    ASSERT_TRUE(bt.connectListed("00:1a:7d:da:71:13"));
    // The RFCOMM channel comes from the listed device record, not a default.
    EXPECT_EQ(stack.connects.back().second, 3);
    // Connecting waits 200 ms and disconnecting another 200 ms, hence 400 in total.
    EXPECT_EQ(clock.nowMs(), 200); // the module settles
    bt.disconnect();
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(clock.nowMs(), 400);
}

TEST_F(BindingTest, InquiryOutcomeIsKeptForTheSearch) {
    BluetoothLink bt(link, ui);
    bt.setStack(&stack);
    int viaRunner = 0;
    // inquiryRunner wraps the stack's inquiry call. The counter proves inquire goes through it
    // exactly once.
    bt.inquiryRunner = [&](BluetoothStack& s, QString& error) {
        ++viaRunner;
        return s.inquiry(error);
    };
    stack.devices = {test::ScriptedBluetooth::device("0:1:2:3:4:5", "x", 0)};
    bt.inquire();
    EXPECT_EQ(viaRunner, 1);
    ASSERT_EQ(bt.devices().devices.size(), 1u);
    // Addresses from the inquiry are stored in normalized form.
    EXPECT_EQ(bt.devices().devices[0].address, "00:01:02:03:04:05");

    stack.radio = false;
    bt.inquire();
    // With the radio gone, the stack's error text is kept and the previous device list is cleared.
    EXPECT_EQ(bt.devices().error, "cannot find bluetooth RF device");
    EXPECT_TRUE(bt.devices().devices.empty());
}

// The adapter list with and without a radio.
struct NoAdapters final : AdapterSource {
    // NoAdapters lists nothing and fails every open with DeviceNotFound, so the only possible list
    // item is Bluetooth.
    std::vector<AdapterInfo> list() override { return {}; }
    std::unique_ptr<Transport> open(const AdapterInfo&, FtStatus& status) override {
        status = FtStatus::DeviceNotFound;
        return nullptr;
    }
};

TEST_F(BindingTest, BluetoothIsListedOnlyWithARadio) {
    // Each pass builds a fresh Bus, catalog, selection and BluetoothLink; only the scripted stack
    // is reused.
    for (bool radio : {false, true}) {
        Bus bus(link, ui);
        AdapterCatalog catalog;
        catalog.addSource(std::make_unique<NoAdapters>());
        DeviceSelection devices(link, bus, catalog, ui);
        BluetoothLink bt(link, ui);
        stack.radio = radio;
        bt.setStack(&stack);
        // The selection asks the platform callbacks about the radio, and these forward to this
        // BluetoothLink.
        devices.platform.bluetoothRadio = [&] { return bt.radioFound(); };
        devices.platform.bluetoothRadioCheck = [&] { return bt.checkRadio(); };
        bt.checkRadio();
        devices.addBluetoothItem();
        // The list-timer tick rebuilds the item list from the current radio state.
        devices.DeviceListTimerTimer();
        EXPECT_EQ(devices.items(), radio ? QStringList{"Bluetooth"} : QStringList{}) << radio;
        if (radio) {
            devices.DeviceSelectChange(0);
            EXPECT_EQ(link.adapterKind(), AdapterBluetooth);
            // The radio was pulled out since the start: choosing it finds nothing.
            stack.radio = false;
            devices.DeviceSelectChange(0);
            EXPECT_EQ(link.adapterKind(), AdapterNone);
        }
    }
}

// Runs on a real Unix socket pair and the system clock instead of the scripted stack.
TEST(RfcommTransportTest, StreamWaitsAtMostThreeHundredMillisecondsAndNoticesAHangUp) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    std::unique_ptr<RfcommTransport> socket = RfcommTransport::adopt(fds[0]);
    ASSERT_TRUE(socket);

    size_t sent = 0;
    const uint8_t out[] = {'M', 'e'};
    EXPECT_EQ(socket->write(out, sent), FtStatus::Ok);
    EXPECT_EQ(sent, 2u);
    char peer[4] = {};
    EXPECT_EQ(::read(fds[1], peer, sizeof peer), 2);

    SystemClock& clock = SystemClock::instance();
    const int64_t start = clock.nowMs();
    // Asked to wait 5000 ms, waitReadable returns well under a second.
    EXPECT_FALSE(socket->waitReadable(5000));
    EXPECT_LT(clock.nowMs() - start, 1000);

    ASSERT_EQ(::write(fds[1], "abc", 3), 3);
    EXPECT_TRUE(socket->waitReadable(300));
    size_t rx = 0, tx = 0;
    // The receive count reports the 3 bytes waiting before any read.
    EXPECT_EQ(socket->queueStatus(rx, tx), FtStatus::Ok);
    EXPECT_EQ(rx, 3u);
    uint8_t in[2];
    size_t got = 0;
    // A two-byte buffer takes two of the three bytes; the third stays queued.
    EXPECT_EQ(socket->read(in, got), FtStatus::Ok);
    EXPECT_EQ(got, 2u);

    ::close(fds[1]);
    // What came before the hang-up is still handed over; then every call fails.
    EXPECT_EQ(socket->read(in, got), FtStatus::Ok);
    // After the peer closes, the byte still queued is returned; queueStatus and write then fail
    // with IoError.
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(socket->queueStatus(rx, tx), FtStatus::IoError);
    EXPECT_EQ(socket->write(out, sent), FtStatus::IoError);
}

TEST(RfcommTransportTest, APulledSocketMakesTheLinkNotReady) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    Link link(SystemClock::instance());
    link.attach(RfcommTransport::adopt(fds[0]));
    ::close(fds[1]);
    uint8_t buffer[4];
    // Reading from a socket whose peer has closed returns 0 bytes and marks the Link as not ready.
    EXPECT_EQ(link.readUpTo(buffer, 4, 50), 0);
    EXPECT_FALSE(link.ready());
}

} // namespace
} // namespace vesk
