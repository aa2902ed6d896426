/*
 * Tests the simulated Bluetooth stack that SimBluetooth builds from an installation's ini
 * description: inquiry, RFCOMM connection to controllers that have a BluetoothAddress, and the
 * text form of messages on the link. Each message travels as "Message:", the upper-case hex of its
 * bytes and one line-end character. AirFixture connects through connectRfcomm and wraps the
 * transport in a DirectLink over a VirtualClock, so every wait advances virtual time. The
 * behaviour member injects faults: another line end, dropped connections and replies without the
 * prefix.
 */
#include "sim/DirectLinkHarness.h"

#include "base/IniFile.h"
#include "sim/Ardel2015Controller.h"
#include "sim/SimBluetooth.h"

namespace vesk::test {
namespace {

using sim::Ardel2015Controller;
using sim::Installation;
using sim::SimBluetooth;

std::shared_ptr<Installation> installationFrom(const QByteArray& text) {
    IniFile ini;
    ini.parse(text);
    QString error;
    // fromIni returns null on failure; EXPECT rather than ASSERT lets the helper return a value,
    // so a caller can get a null pointer after a reported failure.
    std::shared_ptr<Installation> inst(Installation::fromIni(ini, {}, &error));
    EXPECT_TRUE(inst) << qPrintable(error);
    return inst;
}

// Three sections in file order: controller 6 with a lower-case address and neither BluetoothName
// nor BluetoothClass, a phone that is not a unit, and controller 7 with its own name and class.
const QByteArray kAir = R"(
[Unit Vchod]
ID=6
Type=50
Name=Vchod
BluetoothAddress=00:1a:7d:da:71:13

[BluetoothDevice Telefon]
Address=5C:F3:70:8A:21:04
Name=Telefon
Class=0x5A020C
Remembered=1

[Unit Garaz]
ID=7
Type=50
Name=Garaz
Bus=0
BluetoothAddress=00:1A:7D:DA:71:2C
BluetoothName=Ardel garaz
BluetoothClass=0x201F00
)";

struct AirFixture : ::testing::Test {
    VirtualClock clock;
    std::shared_ptr<Installation> inst = installationFrom(kAir);
    SimBluetooth stack{inst, clock};
    std::unique_ptr<Transport> transport;
    std::optional<DirectLink> link;

    void connect(const QString& address = QStringLiteral("00:1A:7D:DA:71:13")) {
        QString error;
        transport = stack.connectRfcomm(address, 1, error);
        ASSERT_TRUE(transport) << qPrintable(error);
        EXPECT_TRUE(error.isEmpty());
        link.emplace(DirectLink{clock, *transport, true});
    }
    Ardel2015Controller& vchod() { return static_cast<Ardel2015Controller&>(*inst->unit(6)); }
};

TEST_F(AirFixture, InquiryListsWhatIsInRangeInFileOrder) {
    ASSERT_TRUE(stack.radioPresent());
    QString error = QStringLiteral("stale");
    const int64_t start = clock.nowMs();
    const auto devices = stack.inquiry(error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_GE(clock.nowMs() - start, 1000); // an inquiry takes its time
    // Vchod's class 0x001F00 is not given in its section. The rows show deviceClass as the low 16
    // bits (0x5A020C to 0x020C) and majorClass as 0x020C to 0x0200.
    const struct {
        const char* address;
        const char* name;
        int cod, deviceClass, majorClass;
    } expected[] = {
        {"00:1A:7D:DA:71:13", "Vchod", 0x001F00, 0x1F00, 0x1F00},
        {"5C:F3:70:8A:21:04", "Telefon", 0x5A020C, 0x020C, 0x0200},
        {"00:1A:7D:DA:71:2C", "Ardel garaz", 0x201F00, 0x1F00, 0x1F00},
    };
    ASSERT_EQ(devices.size(), std::size(expected));
    for (size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(devices[i].address, QLatin1String(expected[i].address));
        EXPECT_EQ(devices[i].name, QLatin1String(expected[i].name));
        EXPECT_EQ(devices[i].classOfDevice, expected[i].cod);
        EXPECT_EQ(devices[i].deviceClass(), expected[i].deviceClass);
        EXPECT_EQ(devices[i].majorClass(), expected[i].majorClass);
        EXPECT_GE(devices[i].channel, 1);
    }
    // The controller is expected to be remembered even though only the phone's section says
    // Remembered=1.
    EXPECT_TRUE(devices[0].remembered);
    EXPECT_TRUE(devices[1].remembered);

    // A controller whose module is switched off is neither listed nor reachable.
    vchod().setConfig1(vchod().config1() & ~sim::ardel2015::kBluetoothOn);
    // With the bit cleared, 2 of the 3 devices remain listed.
    EXPECT_EQ(stack.inquiry(error).size(), 2u);
    EXPECT_FALSE(stack.connectRfcomm(QStringLiteral("00:1A:7D:DA:71:13"), 1, error));
    EXPECT_EQ(error, QStringLiteral("Cannot connect"));
}

TEST_F(AirFixture, OnlyListedControllersConnect) {
    // A controller address off by its last byte, the phone, a truncated address and non-address
    // text all fail the same way.
    for (const char* address : {"00:1A:7D:DA:71:14", "5C:F3:70:8A:21:04", "00:1A:7D:DA:71", "nonsense"}) {
        QString error;
        EXPECT_FALSE(stack.connectRfcomm(QLatin1String(address), 1, error)) << address;
        EXPECT_EQ(error, QStringLiteral("Cannot connect")) << address;
    }
    // The most significant byte first: this is the controller at ...:71:13, not one at 13:71:...
    connect(QStringLiteral("00:1a:7d:da:71:13"));
    link->send(pcMessage(1, 1, 28));
    const auto name = link->await(7);
    ASSERT_TRUE(name);
    // Index 2 of an answer holds the answering unit's ID.
    EXPECT_EQ((*name)[2], 6);
}

TEST(SimBluetoothRadio, WithoutARadioNothingIsFound) {
    VirtualClock clock;
    // Radio=0 is placed in front of the same description, so the units exist but no radio does.
    auto inst = installationFrom("[Bluetooth]\nRadio=0\n\n" + kAir);
    SimBluetooth stack(inst, clock);
    EXPECT_FALSE(stack.radioPresent());
    QString error;
    EXPECT_TRUE(stack.inquiry(error).empty());
    EXPECT_EQ(error, QStringLiteral("cannot find bluetooth RF device"));
    EXPECT_FALSE(stack.connectRfcomm(QStringLiteral("00:1A:7D:DA:71:13"), 1, error));
    EXPECT_EQ(error, QStringLiteral("Cannot create socket"));

    auto empty = std::make_shared<Installation>();
    EXPECT_FALSE(SimBluetooth(empty, clock).radioPresent());
}

TEST_F(AirFixture, RepliesAreMessageUpperCaseHexAndOneCharacter) {
    connect();
    link->send(pcMessage(1, 0, 20));
    const auto version = link->receive();
    ASSERT_TRUE(version);
    // Eleven bytes give 8 + 22 + 1 = 31 characters.
    EXPECT_EQ(link->lastText, "Message:07FF060B001501170B1463\n");
    EXPECT_EQ(link->readFor(100).size(), 0u); // nothing after the one character

    // An acknowledgement (8 bytes): 25 characters.
    link->send(pcMessage(3, 1, 5, {0}));
    ASSERT_TRUE(link->await(2));
    // 8 prefix characters, 16 hex digits and the line end.
    EXPECT_EQ(link->lastText.size(), 25u);

    // The reader's worked example: a type-2 message of length 7 is 23 characters.
    const Bytes text = sim::Ardel2015BluetoothPort::encodeText(withCheck({2, 0, 255, 7, 0, 3}), '\n');
    // The check 0x0B is 2+0+255+7+0+3 = 267 mod 256, and the text is 8 + 14 + 1 = 23 characters.
    EXPECT_EQ(std::string(text.begin(), text.end()), "Message:0200FF0700030B\n");
    EXPECT_EQ(text.size(), 23u);

    stack.behaviour->lineEnd = '\r';
    link->send(pcMessage(1, 1, 9));
    ASSERT_TRUE(link->await(7));
    EXPECT_EQ(link->lastText.back(), '\r');
}

TEST_F(AirFixture, RequestLinesThatAreAndAreNotUnderstood) {
    connect();
    // [1, 1, 255, 7, 0, 9, check 0x11]: the type query.
    const struct {
        const char* name;
        std::string text;
        bool answered;
    } cases[] = {
        {"CR LF", "Message:0101FF07000911\r\n", true},
        {"LF only", "Message:0101FF07000911\n", true},
        {"CR only", "Message:0101FF07000911\r", true},
        {"lower-case digits", "Message:0101ff07000911\r\n", true},
        {"noise line before", "AT+NAME?\r\nMessage:0101FF07000911\r\n", true},
        {"wrong prefix", "Massage:0101FF07000911\r\n", false},
        {"lower-case prefix", "message:0101FF07000911\r\n", false},
        {"bad digit", "Message:0101FG07000911\r\n", false},
        {"bad check byte", "Message:0101FF07000912\r\n", false},
        {"line ends early", "Message:0101FF0700\r\n", false},
        {"length below 7", "Message:0101FF0500\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link->writeText(c.text);
        const auto a = link->await(7, 100);
        EXPECT_EQ(a.has_value(), c.answered);
        if (a) {
            EXPECT_EQ((*a)[5], 10);
        }
    }
    // Two requests in one write, the second glued to the first.
    link->writeText("Message:0101FF07000911Message:0101FF0700141C\r\n");
    EXPECT_EQ((*link->await(7))[5], 10);
    EXPECT_EQ((*link->await(7))[5], 21);
}

TEST_F(AirFixture, ReadsWaitAtMost300Ms) {
    connect();
    const int64_t start = clock.nowMs();
    EXPECT_FALSE(transport->waitReadable(5000));
    // waitReadable gives up after kReceiveTimeoutMs however long it is asked to wait, and it
    // advances the virtual clock by exactly that.
    EXPECT_EQ(clock.nowMs() - start, SimBluetooth::kReceiveTimeoutMs);
}

TEST_F(AirFixture, PeerDropsMidExchangeAndComesBackOnReconnect) {
    stack.behaviour->dropAfterRequests = 1;
    connect();
    link->send(pcMessage(1, 1, 9));
    EXPECT_TRUE(link->await(7));
    link->send(pcMessage(1, 1, 20));
    uint8_t buf[8];
    size_t got = 0;
    // After dropAfterRequests = 1, the second request makes the peer drop: reads and writes on the
    // old transport fail with IoError.
    EXPECT_EQ(transport->read(buf, got), FtStatus::IoError);
    size_t sent = 0;
    EXPECT_EQ(transport->write(Bytes{'M'}, sent), FtStatus::IoError);
    EXPECT_EQ(stack.behaviour->drops, 1);

    // A new connection gets a new transport, and the peer answers again.
    connect();
    link->send(pcMessage(1, 1, 20));
    EXPECT_TRUE(link->await(7));
}

TEST_F(AirFixture, ReplyWithoutThePrefix) {
    stack.behaviour->repliesWithoutPrefix = 1;
    connect();
    link->send(pcMessage(1, 1, 9));
    const Bytes raw = link->readFor(100);
    // Nine bytes appear as 18 hex digits and a line end with no "Message:"; with
    // repliesWithoutPrefix = 1, the next reply has the prefix again.
    EXPECT_EQ(std::string(raw.begin(), raw.end()), "07FF0609000A320051\n");
    link->send(pcMessage(1, 1, 9));
    EXPECT_TRUE(link->await(7));
}

} // namespace
} // namespace vesk::test
