/*
 * Runs each firmware driver (UpdateArdelV1, UpdateArdel2015, UpdateConfigurator) against a
 * ScriptedBootloader behind a ScriptedTransport attached to a Link. Each test checks the exact
 * frames written, what the scripted flash and EEPROM received, and the progress gauge. The
 * fixture's start() must come before run(). It gives the new transport to the link, keeps a raw
 * pointer to it in wire, and binds a fresh scripted device to that same transport. Conversation
 * tests list every expected frame in order. The failure-table test arranges one fault per case
 * through a callback, then checks the message prefix and whether the leave frame [255] came last.
 */
#include "firmware/BootloaderSession.h"
#include "firmware/FirmwareBootloaders.h"
#include "firmware/IntelHex.h"
#include "link/Link.h"

#include "support/FirmwareTestHex.h"
#include "support/ScriptedBootloader.h"
#include "support/QtPrint.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vesk {
namespace {

using namespace test;
using Kind = ScriptedBootloader::Kind;

// Parses the HEX text with the memory layout of the target's device. A non-empty error fails the
// expectation, but the image is still returned so the test carries on.
FirmwareImage load(FirmwareTarget target, const QByteArray& text) {
    FirmwareImage image;
    EXPECT_EQ(LoadHex(text, FirmwareDeviceFor(target).layout, image), QString());
    return image;
}

// A frame is the one-byte command code followed by the data. For example, code 5 with a 64-byte
// block gives the 65-byte frame the V1 test looks for.
Bytes frame(uint8_t code, std::span<const uint8_t> data) {
    Bytes f{code};
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// Takes the bytes of a C string without its terminating zero, so text("BOOTLDR") is seven bytes.
Bytes text(const char* s) {
    return Bytes(s, s + std::strlen(s));
}

struct BootloaderTest : ::testing::Test {
    VirtualClock clock;
    Link link{clock};
    // Non-owning: the Link owns the transport once start() has attached it. The pointer stays null
    // until then and afterwards refers to the most recently attached transport.
    ScriptedTransport* wire = nullptr;
    ScriptedInteraction ui;
    // Optional so that every start() can emplace a new scripted device. The failure test calls
    // start() many times within one test.
    std::optional<ScriptedBootloader> device;

    void start(Kind kind) {
        auto t = std::make_unique<ScriptedTransport>(clock);
        wire = t.get();
        link.attach(std::move(t));
        device.emplace(kind, *wire);
    }
    // Any kind other than the two Ardel kinds goes to the configurator driver, which is also given
    // the device name it must find.
    QString run(Kind kind, const FirmwareImage& image) {
        switch (kind) {
        case Kind::ArdelV1:
            return UpdateArdelV1(link, ui, image);
        case Kind::Ardel2015:
            return UpdateArdel2015(link, ui, image);
        default:
            return UpdateConfigurator(link, ui, image, QStringLiteral("Vesk configurator v.2"));
        }
    }
    // Every byte the flash received equals the image there.
    void expectFlashMatches(const FirmwareImage& image) {
        // Without this, an empty flash map would let the loop below pass without checking
        // anything.
        ASSERT_FALSE(device->flash.empty());
        for (const auto& [address, byte] : device->flash) {
            ASSERT_LT(address, image.image.size());
            ASSERT_EQ(byte, image.image[address]) << "at " << address;
        }
    }
};

// Blocks 1..3 of 64 bytes (block 2 without data), and two EEPROM bytes at 5.
QByteArray v1Hex() {
    // The records at 0x40 and 0x60 fill block 1 (0x40..0x7F), and 0xC0..0xC9 lies in block 3
    // (0xC0..0xFF). The linear record with upper 0x00F0 moves the last record to linear address
    // 0x00F00005.
    return HexData(0x0040, Ramp(32, 0x40)) + HexData(0x0060, Ramp(32, 0x60)) +
           HexData(0x00C0, Ramp(10, 0xC0)) + HexLinear(0x00F0) + HexData(0x0005, {0x11, 0x22}) + HexEnd();
}

TEST_F(BootloaderTest, ArdelV1WholeConversation) {
    start(Kind::ArdelV1);
    const FirmwareImage image = load(FirmwareTarget::ArdelV1, v1Hex());
    std::vector<int> purgesBefore;
    // Wraps the scripted write handler so that the purge count at each write is recorded before
    // the frame is passed on.
    auto inner = wire->onWrite;
    wire->onWrite = [&](const Bytes& f) {
        purgesBefore.push_back(wire->purges);
        inner(f);
    };

    EXPECT_EQ(run(Kind::ArdelV1, image), QString());

    // The address frame 4 carries 0x40 = block 1 × 64. The data frames that follow cover blocks
    // 1..3, including block 2, which no record touches.
    std::vector<Bytes> expected = {{23, 23}, text("BOOTLDR"), {3}, {4, 0, 0, 0, 0x40}};
    for (uint32_t b = 1; b <= 3; ++b)
        expected.push_back(frame(5, image.block(b, 64)));
    // After the flash blocks, a second address frame sets EEPROM address 5, each byte goes in its
    // own code-8 frame, and 255 leaves.
    expected.insert(expected.end(), {{4, 0, 0, 0, 5}, {8, 0x11}, {8, 0x22}, {255}});
    EXPECT_EQ(wire->written, expected);
    ASSERT_GE(purgesBefore.size(), 2u);
    // Index 0 is the count at the restart frame and index 1 at BOOTLDR, so the second must have
    // grown.
    EXPECT_GT(purgesBefore[0], 0) << "purged before the restart";
    EXPECT_GT(purgesBefore[1], purgesBefore[0]) << "purged between the restart and BOOTLDR";
    expectFlashMatches(image);
    // 3 blocks × 64 = 192 bytes, which shows the empty block 2 was written as well.
    EXPECT_EQ(device->flash.size(), 3u * 64);
    EXPECT_EQ(device->eeprom, (std::map<uint32_t, uint8_t>{{5, 0x11}, {6, 0x22}}));
    EXPECT_TRUE(device->left);
    EXPECT_EQ(ui.progress_.captions, (QStringList{"Aktivuji bootloader", "Zapisuji nový firmware"}));
    // The gauge counts flash blocks only; the two EEPROM bytes do not raise its maximum.
    EXPECT_EQ(ui.progress_.maximum(Gauge::Main), 3);
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 3);
    EXPECT_FALSE(ui.progress_.shown());
}

TEST_F(BootloaderTest, ArdelV1WithoutEepromDataLeavesAfterTheBlocks) {
    start(Kind::ArdelV1);
    const FirmwareImage image = load(FirmwareTarget::ArdelV1, HexData(0, Ramp(64)) + HexEnd());
    EXPECT_EQ(run(Kind::ArdelV1, image), QString());
    // With no EEPROM data, the frame before [255] is the 65-byte data frame of block 0, so no
    // EEPROM address frame is sent.
    EXPECT_EQ(wire->written.back(), Bytes{255});
    EXPECT_EQ(wire->written[wire->written.size() - 2].size(), 65u);
}

// Records at 0x000, 0x0F0 and 0x300 fall in 256-byte blocks 0 and 3, so blocks 0..3 are written,
// and block 0 goes last.
TEST_F(BootloaderTest, Ardel2015WholeConversationWritesTheResetBlockLast) {
    start(Kind::Ardel2015);
    const FirmwareImage image =
        load(FirmwareTarget::Ardel2015, HexData(0x0000, Ramp(16, 1)) + HexData(0x00F0, Ramp(16, 2)) +
                                            HexData(0x0300, Ramp(16, 3)) + HexEnd());

    EXPECT_EQ(run(Kind::Ardel2015, image), QString());

    // Address frames here carry word addresses: block 1 starts at byte 0x100, which is word 0x80 =
    // 128. This conversation also has a {2} frame after {3}.
    std::vector<Bytes> expected = {{1, 1, 255, 7, 0, 11, 19}, text("BOOTLDR"), {3}, {2}, {4, 0, 0, 0, 128}};
    for (uint32_t b = 1; b <= 3; ++b)
        expected.push_back(frame(5, image.block(b, 256)));
    expected.push_back({4, 0, 0, 0, 0});
    expected.push_back(frame(5, image.block(0, 256)));
    expected.push_back({255});
    EXPECT_EQ(wire->written, expected);
    expectFlashMatches(image);
    EXPECT_EQ(device->flash.size(), 4u * 256);
    EXPECT_EQ(ui.progress_.maximum(Gauge::Main), 4);
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 4);
}

TEST_F(BootloaderTest, Ardel2015KeepsToTheRangeItsBootloaderAnnounces) {
    start(Kind::Ardel2015);
    // Programmable words 0x100..0x2FF: bytes 0x200..0x5FF, blocks 2..5.
    device->memoryInfo = {2, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0xFF};
    const FirmwareImage image = load(FirmwareTarget::Ardel2015, HexData(0, Ramp(16)) + HexLinear(0) +
                                                                    HexData(0x0800, Ramp(16)) + HexEnd());
    EXPECT_EQ(run(Kind::Ardel2015, image), QString());
    // Skips the restart, BOOTLDR, {3} and {2} frames. The seven frames left are: address, blocks
    // 3, 4, 5, address, block 2, leave.
    const std::vector<Bytes> tail(wire->written.begin() + 4, wire->written.end());
    ASSERT_EQ(tail.size(), 7u);
    EXPECT_EQ(tail[0], (Bytes{4, 0, 0, 0x01, 0x80})); // block 3 = word 0x180
    EXPECT_EQ(tail[4], (Bytes{4, 0, 0, 0x01, 0x00})); // block 2 last
    // The data at 0 and 0x800 lie outside the announced range, so blocks 0, 1 and 8 are never
    // sent. Blocks 2..5 are written in full.
    EXPECT_EQ(device->flash.begin()->first, 0x200u);
    EXPECT_EQ(device->flash.rbegin()->first, 0x5FFu);
}

// Blocks 1..3 of 64 bytes.
QByteArray configuratorHex() {
    // Block 2 (0x80..0xBF) has no record, but it lies between blocks 1 and 3.
    return HexData(0x0040, Ramp(64, 0x40)) + HexData(0x00C0, Ramp(10, 0xC0)) + HexEnd();
}

TEST_F(BootloaderTest, ConfiguratorWholeConversation) {
    start(Kind::Configurator);
    const FirmwareImage image = load(FirmwareTarget::ConfiguratorV2, configuratorHex());
    EXPECT_EQ(run(Kind::Configurator, image), QString());
    // The configurator greets with {0,2} and sends {7} after {3}. It writes no EEPROM and shows
    // only the one caption.
    std::vector<Bytes> expected = {{0, 2}, text("BOOTLDR"), {3}, {7}, {4, 0, 0, 0, 0x40}};
    for (uint32_t b = 1; b <= 3; ++b)
        expected.push_back(frame(5, image.block(b, 64)));
    expected.push_back({255});
    EXPECT_EQ(wire->written, expected);
    expectFlashMatches(image);
    EXPECT_EQ(ui.progress_.captions, (QStringList{"Zapisuji nový firmware"}));
}

// An image of 0x20000 erased bytes makes every driver return kHexNoData before writing a frame.
// start() runs for each kind, so wire always refers to the new transport.
TEST_F(BootloaderTest, ImageWithoutDataSendsNothing) {
    FirmwareImage empty;
    empty.image.assign(0x20000, 0xFF);
    for (Kind kind : {Kind::ArdelV1, Kind::Ardel2015, Kind::Configurator}) {
        start(kind);
        EXPECT_EQ(run(kind, empty), kHexNoData);
        EXPECT_TRUE(wire->written.empty());
    }
}

// Each case scripts its fault through arrange, which can change the device, the transport or the
// interaction before the driver runs.
struct Failure {
    const char* name;
    std::function<void(ScriptedBootloader&, ScriptedTransport&, ScriptedInteraction&)> arrange;
    QString message; // the start of the message
    bool leaves;     // [255] is the last thing sent
};

// Faults every bootloader can show, with the message each driver gives.
std::vector<Failure> commonFailures(Kind kind) {
    // The received name is appended after "odpověď:". As the "another device" case expects, the
    // escape byte 0x1B appears there as '.'.
    const QString nameMismatch =
        kind == Kind::Configurator ? QStringLiteral("Zařízení není Vesk configurator v.2, odpověď:")
        : kind == Kind::ArdelV1 ? QStringLiteral("Zařízení není \"Pristupovy system 2011\", odpověď:")
                                : QStringLiteral("Zařízení není \"Pristupovy system 2015\", odpověď:");
    // The addresses are block 2 times the block size: 2 × 64 = 0x80 for the 64-byte drivers and 2
    // × 256 = 0x200 for Ardel2015.
    const QString silentBlock =
        kind == Kind::Configurator
            ? QStringLiteral("Konfigurátor neodpovídá při programování na adrese 0x000080")
        : kind == Kind::ArdelV1 ? QStringLiteral("Ardel neodpovídá při programování na adrese 0x000080")
                                : QStringLiteral("Ardel neodpovídá při programování na adrese 0x000200");
    // Among the common faults, only the name mismatch expects [255] as the last frame sent.
    return {
        {"silent", [](auto& d, auto&, auto&) { d.silent = true; }, QStringLiteral("Bootloader neodpovídá"),
         false},
        {"no bootloader", [](auto& d, auto&, auto&) { d.greeting = 255; },
         QStringLiteral("Bootloader není přítomen, proveďte update firmwaru pomocí ICD"), false},
        {"odd greeting", [](auto& d, auto&, auto&) { d.greeting = 2; },
         QStringLiteral("Bootloader odpověděl chybně"), false},
        {"another device", [](auto& d, auto&, auto&) { d.name = "Jine\x1B[2Jzarizeni"; },
         nameMismatch + QStringLiteral("Jine.[2Jzarizeni"), true},
        {"block refused", [](auto& d, auto&, auto&) { d.blockAck = 6; },
         QStringLiteral("Chybná odpověď při zápisu do paměti:6"), false},
        {"block unanswered", [](auto& d, auto&, auto&) { d.unansweredBlock = 2; }, silentBlock, false},
        {"stopped",
         [](auto& d, auto&, auto& ui) {
             // Hiding the progress window when the first block arrives stands in for the user
             // stopping the update, and the driver returns kFirmwareUpdateStopped.
             d.onBlock = [&ui](int n) {
                 if (n == 1)
                     ui.progress().hide();
             };
         },
         kFirmwareUpdateStopped, false},
        {"adapter pulled",
         [](auto& d, auto& wire, auto&) {
             // From the second block on, the transport fails with IoError. The message then
             // carries the FTDI status text, which the loop checks for "General IO error".
             d.onBlock = [&wire](int n) {
                 if (n == 2)
                     wire.failWith(FtStatus::IoError);
             };
         },
         kFirmwareUpdateFailed + QStringLiteral("\r\nChyba FTDI:"), false},
    };
}

std::vector<Failure> ownFailures(Kind kind) {
    switch (kind) {
    case Kind::ArdelV1:
        // For V1 a greeting 9000 ms late still succeeds. A restart reply at 1 ms is purged, while
        // one at 3 ms arrives after the purge and must not count as the greeting; all three cases
        // end with [255].
        return {
            {"no name", [](auto& d, auto&, auto&) { d.name.clear(); },
             QStringLiteral("Bootloader nehlásí typ"), false},
            {"EEPROM byte refused", [](auto& d, auto&, auto&) { d.eepromAck = 9; },
             QStringLiteral("Chybná odpověď při zápisu do paměti:9"), false},
            {"late greeting is still taken", [](auto& d, auto&, auto&) { d.greetingAfterMs = 9000; },
             QString(), true},
            {"restart status arriving after the purge is not the greeting",
             [](auto& d, auto&, auto&) { d.v1RestartReplyAfterMs = 3; }, QString(), true},
            {"restart status purged in time", [](auto& d, auto&, auto&) { d.v1RestartReplyAfterMs = 1; },
             QString(), true},
        };
    case Kind::Ardel2015:
        // For Ardel2015 a greeting after 4100 ms counts as silence, while an unanswered restart
        // does not stop the update.
        return {
            {"no memory information", [](auto& d, auto&, auto&) { d.memoryInfo.resize(12); },
             QStringLiteral("Bootloader nehlásí informace o paměti"), false},
            {"block size not 256",
             [](auto& d, auto&, auto&) {
                 // Bytes 3 and 4 give the block size high byte first: 1,0 is 256, which is
                 // accepted, and 0,0x80 is reported as BS=0x80.
                 d.memoryInfo[3] = 0;
                 d.memoryInfo[4] = 0x80;
             },
             QStringLiteral("Bootloader hlásí chybnou informace o paměti BS=0x80"), false},
            {"greeting after the 40 rounds", [](auto& d, auto&, auto&) { d.greetingAfterMs = 4100; },
             QStringLiteral("Bootloader neodpovídá"), false},
            {"restart unanswered", [](auto& d, auto&, auto&) { d.answerRestart = false; }, QString(), true},
        };
    default:
        // The configurator gives up on a greeting at 250 ms, and its erase step can fail either by
        // silence or by a wrong reply.
        return {
            {"erase unanswered", [](auto& d, auto&, auto&) { d.eraseAnswer.reset(); },
             QStringLiteral("Konfigurátor neodpovídá - smazání paměti selhalo"), false},
            {"erase refused", [](auto& d, auto&, auto&) { d.eraseAnswer = 9; },
             QStringLiteral("Chybná odpověď při smazání paměti:9"), false},
            {"greeting after 200 ms", [](auto& d, auto&, auto&) { d.greetingAfterMs = 250; },
             QStringLiteral("Bootloader neodpovídá"), false},
        };
    }
}

// Each case resets ui and calls start(), so a fault or answer from one case does not carry into
// the next.
TEST_F(BootloaderTest, FailuresEndWithTheirMessage) {
    const std::pair<Kind, FirmwareImage> drivers[] = {
        {Kind::ArdelV1, load(FirmwareTarget::ArdelV1, v1Hex())},
        {Kind::Ardel2015,
         load(FirmwareTarget::Ardel2015, HexData(0, Ramp(16)) + HexData(0x0300, Ramp(16)) + HexEnd())},
        {Kind::Configurator, load(FirmwareTarget::ConfiguratorV2, configuratorHex())},
    };
    for (const auto& [kind, image] : drivers) {
        std::vector<Failure> failures = commonFailures(kind);
        for (Failure& f : ownFailures(kind))
            failures.push_back(std::move(f));
        for (const Failure& f : failures) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << ": " << f.name);
            ui = ScriptedInteraction();
            start(kind);
            f.arrange(*device, *wire, ui);
            const QString message = run(kind, image);
            if (f.message.isEmpty())
                EXPECT_EQ(message, QString());
            else
                EXPECT_TRUE(message.startsWith(f.message)) << message.toStdString();
            // The FTDI error text may appear only in the "adapter pulled" case.
            EXPECT_EQ(message.contains(QStringLiteral("General IO error")),
                      f.name == std::string("adapter pulled"))
                << message.toStdString();
            // Left means at least one frame was written and the last one was exactly [255].
            const bool left = !wire->written.empty() && wire->written.back() == Bytes{255};
            EXPECT_EQ(left, f.leaves) << "[255] ends the conversation only when it says so";
            // The progress window is hidden after every outcome, whether success, stop or failure.
            EXPECT_FALSE(ui.progress_.shown());
        }
    }
}

TEST(DeviceText, KeepsPrintableLatin1Only) {
    const uint8_t bytes[] = {'A', 0x1B, 0x9B, 0xE9, 0x7F, 'z'};
    // The control bytes 0x1B, 0x9B and 0x7F become '.', while 0xE9 is kept as the Latin-1 letter
    // é.
    EXPECT_EQ(DeviceText(bytes), QStringLiteral("A..é.z"));
}

} // namespace
} // namespace vesk
