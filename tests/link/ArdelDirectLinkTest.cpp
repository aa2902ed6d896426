/*
 * Drives ArdelLink over a scripted transport and a virtual clock. It covers message framing as hex
 * text on Bluetooth, as raw bytes on the USB port and inside configurator frames, and the bytes of
 * each request. It also covers memory reads and flash writes in 32-byte pieces, card and record
 * slot reads with their retries, erasure and memory preparation with their progress, and
 * initialisation. Each DirectLink puts an ArdelScriptedPeer on the transport; a test sets
 * peer->respond to map each decoded request to the messages that answer it, then checks what the
 * peer recorded and what ArdelLink returned. Time moves only on the virtual clock, so waits and
 * budgets are checked to the millisecond.
 */
#include "link/ArdelDirectLink.h"
#include "link/Bus.h"
#include "link/Link.h"
#include "support/ArdelScriptedPeer.h"
#include "support/ScriptedInteraction.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace vesk {
namespace {

using test::ArdelScriptedPeer;
using test::Bytes;

// A message with its check byte appended: the 8-bit sum of the bytes before it.
Bytes withCheck(std::initializer_list<uint8_t> bytes) {
    Bytes m(bytes);
    // The sum is taken as an int and cut to 8 bits: {1, 5, 255, 7, 0, 9} sums to 277, which gives
    // 21 (0x15), the check byte in the Bluetooth text sent further down.
    m.push_back(static_cast<uint8_t>(std::accumulate(m.begin(), m.end(), 0)));
    return m;
}

// Members are built in declaration order: the clock before the link, and the link and ui before
// the bus and ArdelLink that take references to them. Reordering them would pass references to
// members not yet built.
struct DirectLink {
    VirtualClock clock;
    Link link{clock};
    test::ScriptedInteraction ui;
    Bus bus{link, ui};
    ArdelLink ardel{link, bus, ui};
    test::ScriptedTransport* transport = nullptr;
    std::unique_ptr<ArdelScriptedPeer> peer;

    explicit DirectLink(int kind) {
        auto t = std::make_unique<test::ScriptedTransport>(clock);
        // The raw pointer stays valid while the link owns the transport; tests deliver replies and
        // read written frames through it.
        transport = t.get();
        link.attach(std::move(t));
        link.setAdapterKind(kind);
        // The peer decodes and encodes hex text for Bluetooth and raw bytes for every other kind.
        peer = std::make_unique<ArdelScriptedPeer>(*transport, kind == AdapterBluetooth
                                                                   ? ArdelScriptedPeer::Wire::Text
                                                                   : ArdelScriptedPeer::Wire::Raw);
    }
};

// --- Bluetooth text framing ---------------------------------------------------------------------

struct TextFramingTest : ::testing::Test {
    DirectLink d{AdapterBluetooth};
    Reply m;
    bool receive(const char* text, int timeoutMs = 200) {
        // The text arrives 5 ms of virtual time from now, within every timeout used here.
        d.transport->deliverAfter(5, ArdelScriptedPeer::ascii(text));
        return d.ardel.ArdelReceive(m, timeoutMs);
    }
};

TEST_F(TextFramingTest, TypeTwoMessageOfSevenBytesIsTwentyThreeCharacters) {
    // "Message:" + 0200FF07 (type 2, to 0, from 255, N = 7) + bytes 4..6 + one line-end character.
    ASSERT_TRUE(receive("Message:0200FF0700050D\r"));
    EXPECT_EQ(Bytes(m.bytes().begin(), m.bytes().end()), (Bytes{2, 0, 255, 7, 0, 5, 0x0D}));

    // One character short: the message is not complete when the budget runs out.
    EXPECT_FALSE(receive("Message:0200FF0700050D"));
    // A failed receive leaves the reply empty.
    EXPECT_EQ(m.size(), 0u);
}

TEST_F(TextFramingTest, RepliesThatAreNoMessage) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"wrong prefix", "Massage:0200FF0700050D\r"},
        {"no prefix", "0200FF0700050D0000000\r"},
        {"bad digit in the head", "Message:02G0FF0700050D\r"},
        {"bad digit in the body", "Message:0200FF070005XD\r"},
        {"length below a message", "Message:0200FF030000\r\n"},
    };
    // Each case gets a fresh link, so text left over from one case can neither complete nor spoil
    // the next.
    for (const auto& c : cases) {
        DirectLink fresh{AdapterBluetooth};
        fresh.transport->deliverAfter(5, ArdelScriptedPeer::ascii(c.text));
        Reply r;
        EXPECT_FALSE(fresh.ardel.ArdelReceive(r, 200)) << c.name;
        // A rejected reply leaves the header bytes at zero.
        EXPECT_EQ(r[0] + r[1] + r[2] + r[3], 0) << c.name;
    }
}

TEST_F(TextFramingTest, LowerCaseDigitsAndLineEndsBetweenMessages) {
    d.transport->deliverAfter(
        5, ArdelScriptedPeer::ascii("Message:0700ff0800071e2d\r\nMessage:0200FF0700050D\r\n"));
    ASSERT_TRUE(d.ardel.ArdelReceive(m, 200));
    // Lower-case hex is accepted: "1e" gives m[6] = 0x1E, and byte 3 (08) makes this an 8-byte
    // message.
    EXPECT_EQ(m.type(), 7);
    EXPECT_EQ(m[6], 0x1E);
    // The "\n" left over from the first message does not spoil the second.
    ASSERT_TRUE(d.ardel.ArdelReceive(m, 200));
    EXPECT_EQ(m.type(), 2);
}

TEST_F(TextFramingTest, BudgetIsTheTimeOutPlus1200Milliseconds) {
    const Bytes reply = ArdelScriptedPeer::text(ArdelScriptedPeer::answer(1, 7));
    // Bluetooth waits the 200 ms timeout plus 1200 ms, 1400 ms in all, so a reply at 1300 ms still
    // counts.
    d.transport->deliverAfter(1300, reply);
    EXPECT_TRUE(d.ardel.ArdelReceive(m, 200));

    // The same lateness over the USB port is no answer.
    DirectLink usb{AdapterArdel2015Usb};
    usb.transport->deliverAfter(1300, ArdelScriptedPeer::answer(1, 7));
    // The USB port waits only the timeout itself, so the same 1300 ms reply is too late.
    EXPECT_FALSE(usb.ardel.ArdelReceive(m, 200));

    d.transport->deliverAfter(1500, reply);
    const int64_t start = d.clock.nowMs();
    EXPECT_FALSE(d.ardel.ArdelReceive(m, 200));
    // A reply at 1500 ms misses the budget, and the receive gives up after exactly 1400 ms.
    EXPECT_EQ(d.clock.nowMs() - start, 1400);
}

TEST_F(TextFramingTest, TextArrivingInPieces) {
    d.transport->deliverAfter(10, ArdelScriptedPeer::ascii("Mess"));
    d.transport->deliverAfter(400, ArdelScriptedPeer::ascii("age:0200FF07"));
    // The pieces come at 10, 400 and 900 ms: later than the 200 ms timeout, but inside the 1400 ms
    // budget.
    d.transport->deliverAfter(900, ArdelScriptedPeer::ascii("00050D\r\n"));
    EXPECT_TRUE(d.ardel.ArdelReceive(m, 200));
}

TEST_F(TextFramingTest, SentMessagesAreHexTextWithCrLf) {
    Bytes message{1, 5, 255, 7, 0, 9, 0};
    // ArdelSend puts the check byte in the message's last position, so the trailing 0 goes out as
    // 0x15, and "\r\n" ends the text.
    d.ardel.ArdelSend(message, 7);
    ASSERT_EQ(d.transport->written.size(), 1u);
    EXPECT_EQ(d.transport->written[0], ArdelScriptedPeer::ascii("Message:0105FF07000915\r\n"));
}

// --- Raw messages on the USB port ---------------------------------------------------------------

TEST(RawFramingTest, LengthByteSaysHowMuchFollows) {
    DirectLink d{AdapterArdel2015Usb};
    // Byte 3 of the answer holds its total length, so the head alone tells how much more to wait
    // for; here the tail comes 55 ms after the head.
    const Bytes answer = ArdelScriptedPeer::answer(4, 28, {3, 'A', 'b', 'c'});
    d.transport->deliverAfter(5, Bytes(answer.begin(), answer.begin() + 3));
    d.transport->deliverAfter(60, Bytes(answer.begin() + 3, answer.end()));
    Reply m;
    ASSERT_TRUE(d.ardel.ArdelReceive(m, 200));
    EXPECT_EQ(Bytes(m.bytes().begin(), m.bytes().end()), answer);

    // A length byte below a message's minimum, or a tail that does not come, is no answer.
    d.transport->deliverAfter(5, Bytes{7, 255, 4, 3, 0, 0});
    EXPECT_FALSE(d.ardel.ArdelReceive(m, 200));
    d.transport->deliverAfter(5, Bytes(answer.begin(), answer.end() - 1));
    EXPECT_FALSE(d.ardel.ArdelReceive(m, 200));
}

TEST(RawFramingTest, ConfiguratorCarriesTheMessageInCommandOne) {
    DirectLink d{AdapterConfigurator};
    Bytes message{1, 5, 255, 8, 0, 12, 8, 0};
    // The frame starts with command 1, then 12 (its 4 head bytes plus 8 message bytes), then 5,
    // then the call's second argument 7. The message follows, its check 0x21 being 289 mod 256.
    d.ardel.ArdelSend(message, 7);
    ASSERT_EQ(d.transport->written.size(), 1u);
    EXPECT_EQ(d.transport->written[0], (Bytes{1, 12, 5, 7, 1, 5, 255, 8, 0, 12, 8, 0x21}));
}

// --- Requests on both direct links -------------------------------------------------------------

class DirectRequestTest : public ::testing::TestWithParam<int> {
protected:
    DirectLink d{GetParam()};
};

// Each request test runs twice, once over the raw USB port and once over Bluetooth text; the
// naming lambda gives the two runs readable names.
INSTANTIATE_TEST_SUITE_P(UsbAndBluetooth, DirectRequestTest,
                         ::testing::Values(int(AdapterArdel2015Usb), int(AdapterBluetooth)),
                         [](const auto& info) {
                             return info.param == AdapterBluetooth ? "Bluetooth" : "Usb";
                         });

// A controller with ID 9 that answers every request the way the operations expect.
std::vector<Bytes> controller(const Bytes& m) {
    // A type-3 message gets a type-2 acknowledgement holding 3 and the request's last byte; any
    // other type except 1 gets one holding its own type.
    if (m[0] == 3)
        return {ArdelScriptedPeer::message(2, 9, {3, m.back()})};
    if (m[0] != 1)
        return {ArdelScriptedPeer::message(2, 9, {m[0], m.back()})};
    // Type-1 requests are answered by their command byte. The version request gets a code-20
    // answer, then a code-21 answer whose bytes 2, 18, 6, 14 read back as "14.6.2018". A name
    // request gets "Vstup" after its length 5, a type query gets code 10 with type 50, and
    // anything else gets a plain code-7 answer.
    switch (m[5]) {
    case 20:
        return {ArdelScriptedPeer::answer(9, 20, {2}), ArdelScriptedPeer::answer(9, 21, {2, 18, 6, 14})};
    case 28:
        return {ArdelScriptedPeer::answer(9, 28, {5, 'V', 's', 't', 'u', 'p'})};
    case 9:
        return {ArdelScriptedPeer::answer(9, 10, {50, 0})};
    default:
        return {ArdelScriptedPeer::answer(9, 7)};
    }
}

TEST_P(DirectRequestTest, EachRequestsBytes) {
    d.peer->respond = controller;
    const struct {
        const char* name;
        std::function<void(ArdelLink&)> run;
        Bytes expected;
    } cases[] = {
        {"enter configuration", [](ArdelLink& a) { EXPECT_EQ(a.ArdelEnterConfig(5), 0); },
         withCheck({1, 5, 255, 9, 0, 1, 0x55, 0xAA})},
        {"short command", [](ArdelLink& a) { a.ArdelShortCommand(5, 3, 0); },
         withCheck({3, 5, 255, 8, 0, 3, 0})},
        {"version to destination 0", [](ArdelLink& a) { EXPECT_EQ(a.ArdelVersion(), "14.6.2018"); },
         withCheck({1, 0, 255, 7, 0, 20})},
        {"ID and name, unit 0 sent as 1",
         [](ArdelLink& a) {
             const ArdelIdentity who = a.ArdelReadIdAndName(0);
             EXPECT_EQ(who.id, 9);
             EXPECT_EQ(who.name, "Vstup");
         },
         withCheck({1, 1, 255, 7, 0, 28})},
        {"unit type", [](ArdelLink& a) { EXPECT_EQ(a.ArdelQueryType(9), 50); },
         withCheck({1, 9, 255, 7, 0, 9})},
        {"memory size", [](ArdelLink& a) { a.ArdelReadMemorySize(9); }, withCheck({3, 9, 255, 8, 0, 11, 0})},
        {"page commit", [](ArdelLink& a) { EXPECT_TRUE(a.ArdelCommitPage(5, 0x1400)); },
         withCheck({1, 5, 255, 13, 0, 26, 0x00, 0x14, 0, 0, 0, 0})},
        {"erase records", [](ArdelLink& a) { EXPECT_TRUE(a.ArdelEraseRecords(5, 0)); },
         withCheck({1, 5, 255, 7, 0, 25})},
        {"restart", [](ArdelLink& a) { EXPECT_TRUE(a.ArdelRestart(1, 100)); },
         withCheck({1, 1, 255, 7, 0, 11})},
    };
    // Each request follows one layout: type, destination, 255, total length, 0, command,
    // arguments, check. Only the first message each case sends is compared.
    for (const auto& c : cases) {
        d.peer->messages.clear();
        c.run(d.ardel);
        ASSERT_FALSE(d.peer->messages.empty()) << c.name;
        EXPECT_EQ(d.peer->messages.front(), c.expected) << c.name;
    }
    // undecoded holds frames the peer could not parse, and there must be none.
    EXPECT_TRUE(d.peer->undecoded.empty());
}

TEST_P(DirectRequestTest, AnswersThatDoNotFitAreNoAnswer) {
    // A name longer than the message holds is cut to what came; a type query answered with
    // another code, or a version never answered with code 21, gives nothing.
    d.peer->respond = [](const Bytes& m) -> std::vector<Bytes> {
        if (m[5] == 28)
            return {ArdelScriptedPeer::answer(9, 28, {40, 'A', 'B'})};
        if (m[5] == 9)
            return {ArdelScriptedPeer::answer(9, 11, {50, 0})};
        return {ArdelScriptedPeer::answer(9, 20, {1})};
    };
    EXPECT_EQ(d.ardel.ArdelReadIdAndName(9).name, "AB");
    EXPECT_EQ(d.ardel.ArdelQueryType(9), ArdelLink::kNoAnswer);
    EXPECT_EQ(d.ardel.ArdelVersion(), "");
}

TEST_P(DirectRequestTest, ShowTextPutsSixteenCharactersBehindTheHeader) {
    d.peer->respond = controller;
    // The text is cut to its first 16 characters.
    EXPECT_TRUE(d.ardel.ArdelShowText(1, "F 1.2.2024 10:05 and more"));
    ASSERT_EQ(d.peer->messages.size(), 1u);
    const Bytes& m = d.peer->messages[0];
    ASSERT_EQ(m.size(), 33u);
    // The head is type 4, unit 1, 255, length 33, 0, command 26, 19 and nine zero bytes: 16 head
    // bytes + 16 text bytes + 1 check = 33.
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 16), (Bytes{4, 1, 255, 33, 0, 26, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(m.begin() + 16, m.end() - 1), "F 1.2.2024 10:05");

    // With no responder nothing answers, and the call reports failure.
    d.peer->respond = nullptr;
    EXPECT_FALSE(d.ardel.ArdelShowText(1, "x"));
}

// --- Memory ---------------------------------------------------------------------------------------

// Answers memory reads (command 27/23) from an image; `lie` may change an answer.
struct MemoryController {
    Bytes image = Bytes(0x2000, 0);
    std::function<void(Bytes& data, uint32_t address)> lie;
    std::vector<uint32_t> reads;
    std::vector<Bytes> operator()(const Bytes& m) {
        if (m[0] == 1 && (m[5] == 27 || m[5] == 23)) {
            // The address is little-endian in bytes 6 to 9 and the count is in byte 10. The answer
            // echoes these five bytes, then the data, with 0xFF past the 8 KiB image.
            const uint32_t address = m[6] | m[7] << 8 | m[8] << 16 | m[9] << 24;
            reads.push_back(address);
            Bytes data{m[6], m[7], m[8], m[9], m[10]};
            for (int i = 0; i < m[10]; ++i)
                data.push_back(address + i < image.size() ? image[address + i] : 0xFF);
            // lie changes the answer's data before it is sent, so a test can shorten it or alter
            // the count.
            if (lie)
                lie(data, address);
            return {ArdelScriptedPeer::answer(9, m[5], data)};
        }
        return controller(m);
    }
};

TEST_P(DirectRequestTest, ReadMemoryWalksThirtyTwoBytePieces) {
    auto memory = std::make_shared<MemoryController>();
    std::iota(memory->image.begin(), memory->image.end(), 0);
    // The shared_ptr lets the respond lambda and the test body see the same reads.
    d.peer->respond = [memory](const Bytes& m) { return (*memory)(m); };
    d.ui.progress().show();
    Bytes buffer(100, 0);
    // 100 bytes from 0x100 take four 32-byte pieces (128 bytes); only 100 land in the buffer, and
    // 100 is returned.
    EXPECT_EQ(d.ardel.ArdelReadMemory32(9, 0x100, buffer), 100);
    EXPECT_EQ(memory->reads, (std::vector<uint32_t>{0x100, 0x120, 0x140, 0x160}));
    EXPECT_EQ(buffer, Bytes(memory->image.begin() + 0x100, memory->image.begin() + 0x164));
    // Configuration mode first; every request is 12 bytes long.
    EXPECT_EQ(d.peer->messages.front()[5], 1);
    EXPECT_EQ(test::withCommand(d.peer->messages, 1, 27).front(),
              withCheck({1, 9, 255, 12, 0, 27, 0, 1, 0, 0, 32}));
}

TEST_P(DirectRequestTest, ReadMemoryTakesOnlyWhatAnAnswerHolds) {
    auto memory = std::make_shared<MemoryController>();
    d.peer->respond = [memory](const Bytes& m) { return (*memory)(m); };
    d.ui.progress().show();
    Bytes buffer(64, 0xEE);

    // Claims 32 bytes but carries 8: the address moves on by the 8 that came.
    memory->lie = [](Bytes& data, uint32_t address) {
        if (address == 0)
            data.resize(5 + 8);
    };
    // After only 8 bytes came at 0, the next pieces start at 8 and 40, and 40 + 32 = 72 covers the
    // 64 asked for.
    EXPECT_EQ(d.ardel.ArdelReadMemory32(9, 0, buffer), 64);
    EXPECT_EQ(memory->reads, (std::vector<uint32_t>{0, 8, 40}));

    // An answer with a count of 0 would never move the address: it ends the read.
    memory->reads.clear();
    memory->lie = [](Bytes& data, uint32_t address) {
        if (address == 32)
            data.resize(5), data[4] = 0;
    };
    // Only the 32 bytes of the first piece count.
    EXPECT_EQ(d.ardel.ArdelReadMemory32(9, 0, buffer), 32);
    EXPECT_EQ(memory->reads, (std::vector<uint32_t>{0, 32}));

    // Stop after the first piece.
    memory->lie = nullptr;
    // With the progress gauge hidden the read ends after one piece, so longer reads need a shown
    // gauge.
    d.ui.progress().hide();
    EXPECT_EQ(d.ardel.ArdelReadMemory32(9, 0, buffer), 32);
}

// Records writes (command 26) and page commits (command 26 with no data); `failCommitAt` makes a
// commit of that page go unanswered.
struct FlashController {
    std::vector<uint32_t> pieces;
    std::vector<uint32_t> commits;
    std::vector<Bytes> data;
    std::optional<uint32_t> failCommitAt;
    std::vector<Bytes> operator()(const Bytes& m) {
        if (m[0] == 1 && m[5] == 26) {
            const uint32_t address = m[6] | m[7] << 8 | m[8] << 16 | m[9] << 24;
            // A command-26 write whose count (byte 10) is 0 is a page commit; otherwise bytes 11
            // up to the check are the piece's data.
            if (m[10] == 0) {
                commits.push_back(address);
                // Returning no messages leaves this commit unanswered.
                if (failCommitAt == address)
                    return {};
            } else {
                pieces.push_back(address);
                data.emplace_back(m.begin() + 11, m.end() - 1);
            }
        }
        return controller(m);
    }
};

TEST_P(DirectRequestTest, WriteFlashCommitsEveryPageAfterItsLastPiece) {
    auto flash = std::make_shared<FlashController>();
    d.peer->respond = [flash](const Bytes& m) { return (*flash)(m); };
    d.ui.progress().show();
    Bytes image(2048);
    std::iota(image.begin(), image.end(), 0);
    // 2048 bytes at 0x1000 go out as 64 pieces of 32, from 0x1000 to 0x17E0. Each 1024-byte page
    // is committed after its last piece, at 0x1000 and 0x1400.
    EXPECT_EQ(d.ardel.ArdelWriteFlash32(9, 0x1000, image, 4096, 100), 2048);
    ASSERT_EQ(flash->pieces.size(), 64u);
    EXPECT_EQ(flash->pieces.front(), 0x1000u);
    EXPECT_EQ(flash->pieces.back(), 0x17E0u);
    EXPECT_EQ(flash->commits, (std::vector<uint32_t>{0x1000, 0x1400}));
    EXPECT_EQ(flash->data[1], Bytes(image.begin() + 32, image.begin() + 64));
    // The commit follows the piece at 0x13E0 directly.
    const auto writes = test::withCommand(d.peer->messages, 1, 26);
    // writes[32] is the 33rd command-26 frame: 32 pieces fill the first page, and its 13-byte
    // commit with count 0 comes next.
    EXPECT_EQ(writes[32], withCheck({1, 9, 255, 13, 0, 26, 0x00, 0x10, 0, 0, 0, 0}));
    // The gauge shows the bytes written plus the last argument (2048 + 100), out of the fourth
    // argument (4096).
    EXPECT_EQ(d.ui.progress_.position(Gauge::Main), 2048 + 100);
    EXPECT_EQ(d.ui.progress_.maximum(Gauge::Main), 4096);
}

TEST_P(DirectRequestTest, WriteFlashCountsOnlyCommittedBytes) {
    auto flash = std::make_shared<FlashController>();
    flash->failCommitAt = 0x400;
    d.peer->respond = [flash](const Bytes& m) { return (*flash)(m); };
    d.ui.progress().show();
    // The commit of the second page (0x400) goes unanswered, so only the first page's 1024 bytes
    // are counted.
    EXPECT_EQ(d.ardel.ArdelWriteFlash32(9, 0, Bytes(2048, 1), 2048, 0), 1024);

    // A last piece that runs past the data is filled with zeros and committed.
    flash->pieces.clear();
    flash->data.clear();
    flash->commits.clear();
    // 40 bytes make one full piece and one of 8 bytes, and both lie in the single page committed
    // at 0.
    EXPECT_EQ(d.ardel.ArdelWriteFlash32(9, 0, Bytes(40, 7), 40, 0), 40);
    ASSERT_EQ(flash->data.size(), 2u);
    Bytes last(8, 7);
    last.resize(32, 0);
    EXPECT_EQ(flash->data[1], last);
    EXPECT_EQ(flash->commits, (std::vector<uint32_t>{0}));
}

TEST_P(DirectRequestTest, WriteFlashNeedsConfigurationMode) {
    d.peer->respond = [](const Bytes&) { return std::vector<Bytes>{}; };
    // Nothing answers the request for configuration mode, so no piece is written and 0 is
    // returned.
    EXPECT_EQ(d.ardel.ArdelWriteFlash32(9, 0, Bytes(64, 1), 64, 0), 0);
    EXPECT_TRUE(test::withCommand(d.peer->messages, 1, 26).empty());
}

TEST_P(DirectRequestTest, ReadCardsAsksAgainForAMissingSlot) {
    auto memory = std::make_shared<MemoryController>();
    for (int i = 0; i < 4 * 32; ++i)
        memory->image[1024 + i] = 0x11;
    // Four 32-byte slots from 1024 hold 0x11. Slot 1 starts with 0xFF, which marks it free and
    // keeps it out of the entries.
    memory->image[1024 + 32] = 0xFF; // slot 1 is free
    int emptied = 0;
    memory->lie = [&emptied](Bytes& data, uint32_t address) {
        // Slot 2 answers once without data, as a controller does before the level allows cards:
        // that is no answer, not an empty slot.
        if (address == 1024 + 64 && emptied++ == 0)
            data.resize(5), data[4] = 0;
    };
    int dropped = 0;
    d.peer->respond = [memory, &dropped](const Bytes& m) -> std::vector<Bytes> {
        // 0x60 is the low address byte of slot 3 (1024 + 96 = 0x460).
        if (m[5] == 27 && m[6] == 0x60 && dropped++ == 0)
            return {}; // slot 3 goes unanswered once
        return (*memory)(m);
    };
    int recoveries = 0;
    // Always succeeds; the count shows it is called once per failure, and only on Bluetooth.
    d.ardel.recoverBluetooth = [&] { return ++recoveries > 0; };
    d.ui.progress().show();
    // Two failures bring two "continue?" questions, and both are answered yes.
    d.ui.answers = {Answer::Yes, Answer::Yes};
    const ArdelSlotRead read = d.ardel.ArdelReadCards(9, 4);
    // status is the number of slots walked (4); the entries hold only slots 0, 2 and 3, slot 3
    // with its address and 32 bytes.
    EXPECT_EQ(read.status, 4);
    ASSERT_EQ(read.entries.size(), 3u);
    EXPECT_EQ(read.entries[0].index, 0);
    EXPECT_EQ(read.entries[1].index, 2);
    EXPECT_EQ(read.entries[2].index, 3);
    EXPECT_EQ(read.entries[2].address, 1024u + 96);
    EXPECT_EQ(read.entries[2].bytes, Bytes(32, 0x11));
    EXPECT_EQ(d.ui.questions,
              (QStringList{"Chyba při čtení dat. Pokračovat?", "Chyba při čtení dat. Pokračovat?"}));
    EXPECT_EQ(recoveries, GetParam() == AdapterBluetooth ? 2 : 0);

    d.peer->respond = nullptr;
    // With nothing answering and the user saying no, the read gives up.
    d.ui.answers = {Answer::No};
    EXPECT_EQ(d.ardel.ArdelReadCards(9, 4).status, ArdelLink::kGaveUp);
}

TEST(RecordReadTest, MemoryTypeThreeWalksSixteenThousandSlots) {
    DirectLink d{AdapterArdel2015Usb};
    uint32_t last = 0;
    int requests = 0;
    d.peer->respond = [&](const Bytes& m) -> std::vector<Bytes> {
        last = m[6] | m[7] << 8 | m[8] << 16 | m[9] << 24;
        ++requests;
        Bytes data{m[6], m[7], m[8], m[9], 32};
        // Every slot except the one at address 64 reads as all 0xFF and yields no entry.
        data.resize(5 + 32, last == 64 ? 0x42 : 0xFF);
        return {ArdelScriptedPeer::answer(9, 23, data)};
    };
    d.ui.progress().show();
    const ArdelSlotRead read = d.ardel.ArdelReadRecords(9, 3);
    // Memory type 3 gives 16384 slots of 32 bytes, one request each, ending at address 16383 * 32.
    EXPECT_EQ(requests, 16384);
    EXPECT_EQ(last, 16383u * 32);
    EXPECT_EQ(read.status, 16384);
    ASSERT_EQ(read.entries.size(), 1u);
    EXPECT_EQ(read.entries[0].index, 2);
    // The first frame sent is already the command-23 read at address 0.
    EXPECT_EQ(d.peer->messages[0], withCheck({1, 9, 255, 12, 0, 23, 0, 0, 0, 0, 32}));
}

TEST(RecordReadTest, AMissingSlotIsSkippedWhenTheUserGoesOn) {
    DirectLink d{AdapterArdel2015Usb};
    d.peer->respond = [&](const Bytes& m) -> std::vector<Bytes> {
        // The slot at address 64 (index 2) never answers.
        if ((m[6] | m[7] << 8) == 64)
            return {};
        Bytes data{m[6], m[7], m[8], m[9], 32};
        data.resize(5 + 32, 0x42);
        return {ArdelScriptedPeer::answer(9, 23, data)};
    };
    d.ui.progress().show();
    d.ui.answers = {Answer::Yes};
    const ArdelSlotRead read = d.ardel.ArdelReadRecords(9, 0);
    // Memory type 0 gives 2048 slots. The user goes on, the unanswered slot is left out of the
    // 2047 entries, and the question names its address.
    EXPECT_EQ(read.status, 2048);
    EXPECT_EQ(read.entries.size(), 2047u);
    EXPECT_EQ(d.ui.questions, QStringList{"Chyba při čtení na adrese 64. Pokračovat?"});
}

TEST_P(DirectRequestTest, EraseFollowsTheControllersProgress) {
    d.peer->respond = [](const Bytes& m) -> std::vector<Bytes> {
        if (m[5] != 25)
            return {};
        // After the plain answer come a type-10 message and code-29 answers of 192 and 0. The
        // gauge still ends at 255, far sooner than the time-paced erase of the next test.
        return {ArdelScriptedPeer::answer(9, 7), ArdelScriptedPeer::message(10, 9, {200}),
                ArdelScriptedPeer::answer(9, 29, {192}), ArdelScriptedPeer::answer(9, 29, {0})};
    };
    d.ui.progress().show();
    const int64_t start = d.clock.nowMs();
    EXPECT_TRUE(d.ardel.ArdelEraseRecords(9, 3));
    EXPECT_EQ(d.ui.progress_.position(Gauge::Main), 255);
    EXPECT_LT(d.clock.nowMs() - start, 2000);
}

TEST(EraseTest, WithoutProgressMessagesTheGaugeFollowsTheTime) {
    // 50 ms per step, eight times slower for memory type 3.
    const struct {
        int memoryType;
        int64_t fullAfterMs;
    } cases[] = {{0, 255 * 50}, {1, 255 * 100}, {3, 255 * 400}};
    for (const auto& c : cases) {
        DirectLink d{AdapterArdel2015Usb};
        d.peer->respond = [](const Bytes&) { return std::vector<Bytes>{ArdelScriptedPeer::answer(9, 7)}; };
        d.ui.progress().show();
        const int64_t start = d.clock.nowMs();
        EXPECT_TRUE(d.ardel.ArdelEraseRecords(9, c.memoryType));
        EXPECT_GE(d.clock.nowMs() - start, c.fullAfterMs) << c.memoryType;
        // The erase ends within 500 ms of the moment the gauge would be full.
        EXPECT_LT(d.clock.nowMs() - start, c.fullAfterMs + 500) << c.memoryType;
    }
}

TEST(EraseTest, NoAnswerIsReported) {
    DirectLink d{AdapterArdel2015Usb};
    // With no answer at all the erase fails and shows one error message.
    EXPECT_FALSE(d.ardel.ArdelEraseRecords(9, 0));
    EXPECT_EQ(d.ui.messageTexts(), QStringList{"Chyba při vymazání paměti"});
}

TEST_P(DirectRequestTest, PrepareMemoryEndsWithTheControllersVerdict) {
    const struct {
        uint8_t finalCode;
        bool result;
    } cases[] = {{13, true}, {0, false}};
    for (const auto& c : cases) {
        d.peer->messages.clear();
        d.peer->respond = [&](const Bytes& m) -> std::vector<Bytes> {
            if (m[5] != 13)
                return controller(m);
            // A code-29 answer comes first, then the final answer, whose code decides the result:
            // 13 succeeds and 0 fails.
            return {ArdelScriptedPeer::answer(9, 29, {128}), ArdelScriptedPeer::answer(9, c.finalCode)};
        };
        d.ui.progress().show();
        EXPECT_EQ(d.ardel.ArdelPrepareMemory(9), c.result);
        // The last request is command 13 with argument 1; its check is 287 mod 256 = 31.
        EXPECT_EQ(d.peer->messages.back(), withCheck({1, 9, 255, 8, 0, 13, 1}));
        // A code-29 value of 128 leaves the gauge at 127.
        EXPECT_EQ(d.ui.progress_.position(Gauge::Main), 127);
    }

    // A controller that goes quiet ends it (after ten seconds) instead of hanging.
    d.peer->respond = [](const Bytes& m) { return m[5] == 13 ? std::vector<Bytes>{} : controller(m); };
    const int64_t start = d.clock.nowMs();
    EXPECT_FALSE(d.ardel.ArdelPrepareMemory(9));
    EXPECT_GE(d.clock.nowMs() - start, 10000);
    EXPECT_LT(d.clock.nowMs() - start, 12000);
}

TEST(PrepareMemoryTest, ThroughTheConfigurator) {
    DirectLink d{AdapterConfigurator};
    // The configurator hands over the controller's messages when polled ([2, 2] -> reply 5).
    std::vector<Bytes> queue = {ArdelScriptedPeer::answer(9, 29, {55}), ArdelScriptedPeer::answer(9, 13)};
    d.transport->onWrite = [&](const Bytes& frame) {
        // On each [2, 2] poll the configurator returns 5 followed by the next queued message, and
        // 6 once the queue is empty.
        if (frame == Bytes{2, 2}) {
            if (queue.empty()) {
                d.transport->deliverAfter(1, {6});
                return;
            }
            Bytes reply{5};
            reply.insert(reply.end(), queue.front().begin(), queue.front().end());
            queue.erase(queue.begin());
            d.transport->deliverAfter(1, reply);
        }
    };
    d.ui.progress().show();
    EXPECT_TRUE(d.ardel.ArdelPrepareMemory(9));
    ASSERT_FALSE(d.transport->written.empty());
    // The request travels in a command-1 frame with 0 in the fourth head byte, where the earlier
    // send had 7; its check 0x1F is 287 mod 256.
    EXPECT_EQ(d.transport->written[0], (Bytes{1, 12, 5, 0, 1, 9, 255, 8, 0, 13, 1, 0x1F}));
}

TEST(ArdelInitTest, AsksTheVersionUntilTheControllerAnswers) {
    DirectLink d{AdapterBluetooth};
    int asked = 0;
    d.peer->respond = [&](const Bytes& m) -> std::vector<Bytes> {
        // Only the third version request is answered.
        if (m[5] != 20 || ++asked < 3)
            return {};
        return {ArdelScriptedPeer::answer(9, 21, {2, 24, 3, 1})};
    };
    EXPECT_TRUE(d.ardel.ArdelInit(50));
    EXPECT_EQ(asked, 3);
    // One "Init" progress is shown while it asks, and it is hidden once the call ends.
    EXPECT_EQ(d.ui.progress_.captions, QStringList{"Init"});
    EXPECT_EQ(d.ui.progress_.shows, 1);
    EXPECT_FALSE(d.ui.progress().shown());

    // Silent: 20 tries, then it gives up.
    asked = -100;
    EXPECT_FALSE(d.ardel.ArdelInit(50));
    EXPECT_EQ(asked, -80);

    // Only Bluetooth links to an Ardel 2015 controller are initialised.
    d.peer->messages.clear();
    // Controller type 39, and a USB link even with type 50, are refused at once without sending
    // anything.
    EXPECT_FALSE(d.ardel.ArdelInit(39));
    DirectLink usb{AdapterArdel2015Usb};
    EXPECT_FALSE(usb.ardel.ArdelInit(50));
    EXPECT_TRUE(d.peer->messages.empty());
    EXPECT_TRUE(usb.peer->messages.empty());
}

TEST_P(DirectRequestTest, WaitsSkipOtherMessages) {
    // The acknowledgement of a short command and an answer with another code come first.
    d.peer->respond = [](const Bytes&) {
        return std::vector<Bytes>{ArdelScriptedPeer::message(2, 9, {3, 0}), ArdelScriptedPeer::answer(9, 9),
                                  ArdelScriptedPeer::message(3, 9, {5, 3})};
    };
    d.ardel.ArdelShortCommand(9, 5, 5);
    Reply m;
    // The wait for type 3 passes over the two earlier messages; byte 6 of the type-3 message is 3.
    ASSERT_TRUE(d.ardel.ArdelWaitType(3, 150, m));
    EXPECT_EQ(m[6], 3);
    d.ardel.ArdelShortCommand(9, 5, 5);
    // No answer with code 7 from unit 9 is sent, so this wait fails.
    EXPECT_FALSE(d.ardel.ArdelWaitAnswer(7, 9, 150, m));
}

} // namespace
} // namespace vesk
