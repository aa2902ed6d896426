/*
 * Tests the Bluetooth side of the command-line tool against a scripted radio stack. It covers
 * checking the address option, scanning for devices, and controller commands over a connection.
 * The fixture's stack creates a scripted peer for each connection. That peer answers every request
 * through the controller function, so each command runs end to end without hardware.
 */
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/Session.h"
#include "cli/TerminalInteraction.h"
#include "support/ArdelScriptedPeer.h"
#include "support/ScriptedBluetooth.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace vesk::cli {
namespace {

using test::ArdelScriptedPeer;
using test::Bytes;

TEST(BluetoothOptions, AddressIsCheckedAndWrittenInCapitals) {
    Options o;
    QString error;
    // The address may be written in lower case and is stored in capitals. A short address is
    // rejected with a message naming the option.
    ASSERT_TRUE(ParseOptions({"--bluetooth", "00:1a:7d:da:71:13", "probe"}, o, error));
    EXPECT_EQ(o.bluetooth, "00:1A:7D:DA:71:13");
    Options bad;
    EXPECT_FALSE(ParseOptions({"--bluetooth=00:1A:7D", "probe"}, bad, error));
    EXPECT_TRUE(error.contains("--bluetooth"));
}

// An Ardel 2015 controller with ID 5 behind the radio: version, ID and name, level, memory.
std::vector<Bytes> controller(const Bytes& m) {
    // The reply is picked from the request bytes. A request with m[0] of 3 and m[5] of 5 gets a
    // message back. Requests whose m[0] isn't 1 get nothing. The rest are answered by the command
    // in m[5].
    if (m[0] == 3 && m[5] == 5)
        return {ArdelScriptedPeer::message(3, 5, {5, 5})};
    if (m[0] != 1)
        return {};
    switch (m[5]) {
    case 20:
        return {ArdelScriptedPeer::answer(5, 21, {2, 24, 5, 1})};
    case 28:
        return {ArdelScriptedPeer::answer(5, 28, {5, 'V', 'c', 'h', 'o', 'd'})};
    case 27: {
        // The start address comes little-endian in m[6] and m[7]. The reply repeats the four
        // address bytes, then a count of 32, then bytes equal to the low byte of address + i. For
        // 0x100 that is 00, 01, ..., 1F, so a dump shows its own offsets.
        const uint32_t address = m[6] | m[7] << 8;
        Bytes data{m[6], m[7], m[8], m[9], 32};
        for (uint32_t i = 0; i < 32; ++i)
            data.push_back(static_cast<uint8_t>(address + i));
        return {ArdelScriptedPeer::answer(5, 27, data)};
    }
    default:
        return {ArdelScriptedPeer::answer(5, 7)};
    }
}

struct BluetoothCliTest : ::testing::Test {
    QTemporaryDir sys;
    Options options;
    std::istringstream in;
    std::ostringstream out, err;
    // Both flags are false, so no question waits for input and no progress line is drawn.
    TerminalInteraction ui{in, err, false, false};
    VirtualClock clock;
    test::ScriptedBluetooth stack{clock};
    std::vector<std::unique_ptr<ArdelScriptedPeer>> peers;

    void SetUp() override {
        options.sysRoot = sys.path();
        options.devRoot = sys.path();
        stack.devices = {test::ScriptedBluetooth::device("00:1A:7D:DA:71:13", "Vchod", 0x001F00),
                         test::ScriptedBluetooth::device("00:11:22:33:44:55", "Telefon", 0x5A020C)};
        // Each connection gets a new peer that uses the text wire form. Peers are kept in the
        // fixture so they outlive the session that opened them.
        stack.onConnect = [this](const QString&, test::ScriptedTransport& socket) {
            peers.push_back(std::make_unique<ArdelScriptedPeer>(socket, ArdelScriptedPeer::Wire::Text));
            peers.back()->respond = controller;
        };
    }
    // Each call builds a fresh Session with the scripted stack in place of the system one. out and
    // err keep growing across calls within a test.
    int run(const char* command, QStringList args = {}) {
        Session session(options, clock, ui, out, err);
        session.context.setBluetoothStack(&stack);
        return FindCommand(QString::fromUtf8(command))->run(session, args);
    }
};

TEST_F(BluetoothCliTest, ScanPrintsAddressClassAndName) {
    EXPECT_EQ(run("bt", {"scan"}), ExitOk);
    // Each device line holds the address, the class as six hex digits and the name, separated by
    // two spaces, in device order.
    EXPECT_EQ(out.str(), "00:1A:7D:DA:71:13  001F00  Vchod\n00:11:22:33:44:55  5A020C  Telefon\n");
    EXPECT_EQ(run("bt", {}), ExitUsage);

    // With the radio off, scanning fails and reports that Bluetooth is unavailable.
    stack.radio = false;
    EXPECT_EQ(run("bt", {"scan"}), ExitFailed);
    EXPECT_NE(err.str().find("Bluetooth není k dispozici"), std::string::npos);
}

TEST_F(BluetoothCliTest, ProbeAndIdentityOverTheRadio) {
    options.bluetooth = QStringLiteral("00:1A:7D:DA:71:13");
    EXPECT_EQ(run("probe"), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "Verze:1.5.2024\n");
    // The recorded connection went to the address given with --bluetooth.
    EXPECT_EQ(stack.connects.back(), std::make_pair(QString("00:1A:7D:DA:71:13"), 1));

    out.str({});
    options.bluetooth.clear();
    // The same device can be reached as an adapter written "bt:" followed by the address, in any
    // case.
    options.adapter = QStringLiteral("bt:00:1a:7d:da:71:13");
    EXPECT_EQ(run("ardel2015", {"id"}), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "ID: 5\nPopis: Vchod\n");
}

TEST_F(BluetoothCliTest, ReadDumpsTheControllersMemory) {
    options.bluetooth = QStringLiteral("00:1A:7D:DA:71:13");
    EXPECT_EQ(run("ardel2015", {"read", "0x100", "20"}), ExitOk) << err.str();
    // 20 bytes from 0x100 print as one full 16-byte line and one 4-byte line, each headed by the
    // address in eight hex digits. A read without a length is a usage error.
    EXPECT_EQ(out.str(), "00000100: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
                         "00000110: 10 11 12 13\n");
    EXPECT_EQ(run("ardel2015", {"read", "0x100"}), ExitUsage);
}

TEST_F(BluetoothCliTest, UnreachableControllerFails) {
    options.bluetooth = QStringLiteral("00:1A:7D:DA:71:13");
    // The refused connection fails the command, and the stack's error text reaches stderr.
    stack.refuse["00:1A:7D:DA:71:13"] = "Cannot connect";
    EXPECT_EQ(run("ardel2015", {"version"}), ExitFailed);
    EXPECT_NE(err.str().find("Cannot connect"), std::string::npos);
}

} // namespace
} // namespace vesk::cli
