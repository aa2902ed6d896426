/*
 * Tests the simulated configurator's PC-side protocol through SimHarness. It covers the reply to
 * each frame, framing across writes, and bus messages passed to factory units via busFrame. It
 * also covers the poll and receipt replies that announce, deliver or deny queued answers (4 or 7,
 * 5, 6), the fast scan [25, 4, first, last] with its progress reports 27, and reply pacing.
 * withUnits fills an Installation with units; runScan plays the PC's side of a scan and logs what
 * it saw.
 */
#include "sim/SimHarness.h"

#include "link/UnitTypes.h"

namespace vesk::test {
namespace {

using sim::Installation;

// Pairs are (id, type); the same id may appear twice, as the receive-mode test does with id 5.
std::shared_ptr<Installation> withUnits(std::initializer_list<std::pair<int, int>> idAndType) {
    auto inst = std::make_shared<Installation>();
    for (auto [id, type] : idAndType)
        inst->addFactoryUnit(id, type);
    return inst;
}

struct FrameCase {
    const char* name;
    int hardware;
    Bytes frame;
    Bytes reply;
};

// In every frame here the second byte equals the frame's length: {0, 2} is two bytes, {18, 4, 128,
// 0} four. Unknown or refused frames get no reply at all.
TEST(ConfiguratorFrames, AnswerEachFrameByteForByte) {
    const FrameCase cases[] = {
        {"reset", 2, {0, 2}, {255}},
        {"version: year-2000, month, day", 2, {4, 2}, {10, 24, 3, 12}},
        {"set own address", 2, {5, 3, 255}, {1}},
        {"receive mode", 2, {9, 3, 165}, {1}},
        {"comparator 2.5 V, 100 %", 2, {18, 4, 128, 0}, {1}},
        {"comparator with an impossible divider", 2, {18, 4, 128, 4}, {}},
        {"settings: address 2, one byte", 2, {20, 4, 2, 1}, {15, 2, 2, 0x10}},
        {"settings past the end", 2, {20, 4, 10, 8}, {}},
        {"line measurement at 5 V", 2, {22, 2}, {16, 43, 43, 3}},
        {"card reader without a card", 2, {23, 2}, {23, 1, 1, 0}},
        {"poll with nothing waiting", 2, {2, 2}, {6}},
        {"scan poll with nothing waiting", 2, {8, 2}, {6}},
        {"receipt has no reply", 2, {3, 2}, {}},
        {"unknown frame", 2, {0x30, 4, 1, 2}, {}},
        {"version 1 has no line settings", 1, {22, 2}, {}},
        {"version 1 has no comparator", 1, {18, 4, 128, 0}, {}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimHarness h;
        // Hardware 1 lacks the line and comparator frames, so frames 22 and 18 go unanswered
        // there.
        h.installation->configurator.hardware = c.hardware;
        EXPECT_EQ(h.exchange(c.frame), c.reply);
        // Whatever came before, the configurator still takes the next frame.
        EXPECT_EQ(h.exchange({5, 3, 255}), Bytes{1});
    }
}

TEST(ConfiguratorFrames, ComparatorSettingReadsBack) {
    SimHarness h;
    // 2.03125 V × 32 ÷ 5 = 13 = 0x0D, and divider 1 adds 0x20, so the settings byte reads 0x2D.
    EXPECT_EQ(h.exchange({18, 4, 104, 1}), Bytes{1}); // 2.03125 V, divider 50 %
    EXPECT_EQ(h.exchange({20, 4, 2, 1}), (Bytes{15, 2, 2, 0x2D}));
}

TEST(ConfiguratorFrames, FramesSplitAcrossWritesAndRunTogether) {
    SimHarness h;
    // {4} alone is an incomplete frame and brings nothing.
    h.write({4});
    EXPECT_TRUE(h.readFor(10).empty());
    h.write({2, 5, 3});
    // {2} completes the version frame, {5, 3} and {255} complete set-address, and {0, 2} is a
    // reset, so three replies arrive back to back: 10, 24, 3, 12, then 1, then 255.
    EXPECT_EQ(h.exchange({255, 0, 2}), (Bytes{10, 24, 3, 12, 1, 255}));
}

TEST(ConfiguratorFrames, AnIncompleteFrameIsDroppedAfterSilence) {
    SimHarness h;
    // Byte 1 announces 11 bytes but only 3 come; after the silence all 3 are counted in
    // droppedInput and framing starts over.
    h.write({1, 11, 5}); // a bus message that never completes
    EXPECT_TRUE(h.readFor(100).empty());
    EXPECT_EQ(h.exchange({4, 2}), (Bytes{10, 24, 3, 12}));
    EXPECT_EQ(h.configurator->stats().droppedInput, 3);
}

TEST(ConfiguratorFrames, CardOfTheIButtonReader) {
    SimHarness h;
    h.configurator->presentCard({64, 1, 2, 3, 4, 5, 6});
    // The seven card bytes come back unchanged after the first three reply bytes.
    EXPECT_EQ(h.exchange({23, 2}), (Bytes{23, 7, 1, 64, 1, 2, 3, 4, 5, 6}));
}

TEST(ConfiguratorFrames, VersionDateIsAnOption) {
    SimHarness h;
    h.installation->configurator.firmwareDate = QDate(2011, 12, 4);
    // 2011-12-4 gives year − 2000 = 11, month 12, day 4.
    EXPECT_EQ(h.exchange({4, 2}), (Bytes{10, 11, 12, 4}));
}

TEST(ConfiguratorBus, TypeQueryRoundTripWithPollAndReceipt) {
    SimHarness h(withUnits({{14, UnitRT37}}));
    h.write(busFrame(7, typeQuery(14)));
    // The answer waits in the configurator; a 7 says so.
    EXPECT_EQ(h.readFor(50), Bytes{7});
    // 5 delivers the queued message; 6 then acknowledges the receipt [3, 2, 2, 2].
    EXPECT_EQ(h.exchange({2, 2}), (Bytes{5, 7, 255, 14, 9, 0, 10, 47, 0, 86}));
    EXPECT_EQ(h.exchange({3, 2, 2, 2}), Bytes{6});
}

TEST(ConfiguratorBus, PollAgainReplyIsAnOption) {
    // Two queued answers give two announcements, and the mode picks each byte: Mix gives 4 for the
    // first and 7 for the second.
    const std::pair<sim::PollAgain, Bytes> cases[] = {
        {sim::PollAgain::Four, {4, 4}},
        {sim::PollAgain::Seven, {7, 7}},
        {sim::PollAgain::Mix, {4, 7}},
    };
    for (const auto& [mode, expected] : cases) {
        SimHarness h(withUnits({{3, UnitRT37}, {4, UnitRT37}}));
        h.installation->behaviour.pollAgain = mode;
        h.write(busFrame(7, typeQuery(3)));
        h.write(busFrame(7, typeQuery(4)));
        EXPECT_EQ(h.readFor(50), expected);
    }
}

TEST(ConfiguratorBus, HeldPollWaitsForTheAnswer) {
    SimHarness h(withUnits({{14, UnitRT37}}));
    // With holdPolls the poll is not answered with 6 at once: a 7 comes first, and the 5 with the
    // message follows when the unit answers.
    h.installation->behaviour.holdPolls = true;
    h.write(busFrame(7, typeQuery(14)));
    h.write({2, 2});
    const auto first = h.nextReply();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code, 7); // "wait", the poll stays open
    const auto answer = h.nextReply();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 5);
    EXPECT_EQ(answer->payload[5], 10);
    // No answer expected any more: a poll is answered at once.
    EXPECT_EQ(h.exchange({2, 2}), Bytes{6});
}

TEST(ConfiguratorBus, HeldPollEndsWithNothingWhenNoUnitAnswers) {
    SimHarness h;
    h.installation->behaviour.holdPolls = true;
    h.write(busFrame(7, typeQuery(30)));
    // No unit 30 exists, so the held poll's 7 is followed by a 6 within 300 ms.
    EXPECT_EQ(h.exchange({2, 2}, 300), (Bytes{7, 6}));
}

TEST(ConfiguratorBus, ReceiptForAcknowledgedShortCommandThenTheAnswer) {
    SimHarness h;
    addPlainController(*h.installation, 1);
    // The last byte of shortCmd is its check byte, which the pushed acknowledgement repeats.
    const Bytes shortCmd = withCheck({3, 1, 255, 8, 11, 11, 0}); // memory size
    h.write(busFrame(2, shortCmd));
    const auto receipt = h.nextReply(100);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->code, 2);
    // The acknowledgement itself follows unasked: type 2, acknowledged type and check byte.
    const auto ack = h.nextReply(100);
    ASSERT_TRUE(ack);
    EXPECT_EQ(*ack, (Reply{5, withCheck({2, 255, 1, 8, 0, 3, shortCmd.back()})}));
    // The memory-size answer is a separate message of type 13, awaited after the receipt and the
    // acknowledgement.
    const auto size = h.awaitMessage(13, 100);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, withCheck({13, 255, 1, 11, 0, 11, 0x00, 0x00, 0x01, 0x00}));
}

TEST(ConfiguratorBus, NoReceiptWithoutAUnit) {
    SimHarness h;
    // Unit 40 does not exist, so nothing comes within 300 ms, not even receipt 2. The frame sent
    // with busFrame(0, …) below does get its receipt without any unit.
    h.write(busFrame(2, withCheck({3, 40, 255, 8, 5, 5, 0})));
    EXPECT_TRUE(h.readFor(300).empty());
}

TEST(ConfiguratorBus, AcknowledgementsCanStayWithTheConfigurator) {
    SimHarness h(withUnits({{1, UnitArdel2015}}));
    // With pushAcks off, the receipt 2 comes but the acknowledgement is not pushed to the PC.
    h.installation->behaviour.pushAcks = false;
    h.write(busFrame(2, withCheck({3, 1, 255, 8, 5, 5, 0})));
    EXPECT_EQ(h.readFor(100), Bytes{2});
}

TEST(ConfiguratorBus, FireAndForgetGetsReceiptWhenSent) {
    SimHarness h;
    h.write(busFrame(0, withCheck({1, 40, 255, 7, 0, 25})));
    EXPECT_EQ(h.readFor(50), Bytes{2});
}

TEST(ConfiguratorBus, UnitIgnoresMessageWithBadCheckByte) {
    SimHarness h(withUnits({{14, UnitRT37}}));
    Bytes bad = typeQuery(14);
    // Flipping bits of the check byte makes unit 14 count the message as malformed and stay
    // silent.
    bad.back() ^= 0x55;
    h.write(busFrame(7, bad));
    EXPECT_TRUE(h.readFor(100).empty());
    EXPECT_EQ(h.installation->unit(14)->stats().malformed, 1);
}

TEST(ConfiguratorBus, LongestMessageIsDelimitedByItsOwnLength) {
    // N = 255 does not fit byte 1 as N + 4; the frame still ends where the message does.
    SimHarness h(withUnits({{14, UnitRT37}}));
    Bytes msg{1, 14, 255, 255, 0, 12};
    msg.resize(254, 0xAB);
    msg = withCheck(msg);
    ASSERT_EQ(msg.size(), 255u);
    h.write(busFrame(0, msg));
    EXPECT_EQ(h.readFor(200), Bytes{2});
    EXPECT_EQ(h.exchange({4, 2}), (Bytes{10, 24, 3, 12}));
    // No unknown frames shows that no leftover byte of the 255-byte message was read as a new
    // frame.
    EXPECT_EQ(h.configurator->stats().unknownFrames, 0);
}

TEST(ConfiguratorBus, UnitsSharingAnIdAnswerOnlyInReceiveMode165) {
    for (const bool collect : {true, false}) {
        SCOPED_TRACE(collect ? "mode 165" : "mode 0");
        SimHarness h(withUnits({{5, UnitRfidReader}, {5, UnitZL9}}));
        // Mode 165 lets both units with id 5 answer; in mode 0 only the first one added is heard.
        EXPECT_EQ(h.exchange({9, 3, static_cast<uint8_t>(collect ? 165 : 0)}), Bytes{1});
        h.write(busFrame(7, typeQuery(5)));
        std::vector<int> types;
        while (auto m = h.awaitMessage(7, 200))
            types.push_back((*m)[6] | ((*m)[7] << 8));
        if (collect)
            EXPECT_EQ(types, (std::vector<int>{UnitRfidReader, UnitZL9}));
        else
            EXPECT_EQ(types, (std::vector<int>{UnitRfidReader}));
    }
}

TEST(ConfiguratorBus, MonitorPollHearsTrafficBetweenUnits) {
    SimHarness h(withUnits({{14, UnitRT37}}));
    // A request from unit 3: the answer goes to 3, not to the configurator.
    const Bytes fromUnit3 = withCheck({1, 14, 3, 7, 0, 9});
    h.write(busFrame(7, fromUnit3));
    EXPECT_TRUE(h.readFor(50).empty());
    // The first [28, 2] finds nothing (6) but switches monitoring on, so the repeated request from
    // unit 3 is heard and announced with 7. A reset turns monitoring off again.
    EXPECT_EQ(h.exchange({28, 2}), Bytes{6});
    h.write(busFrame(7, fromUnit3));
    EXPECT_EQ(h.readFor(50), Bytes{7});
    EXPECT_EQ(h.exchange({28, 2}), (Bytes{5, 7, 3, 14, 9, 0, 10, 47, 0, 90}));
    EXPECT_TRUE(h.configurator->monitoring());
    EXPECT_EQ(h.exchange({0, 2}), Bytes{255});
    EXPECT_FALSE(h.configurator->monitoring());
}

// The fast search as the PC runs it: polls [8, 2] on 4/7 and after every message.
struct ScanLog {
    std::vector<int> found;     // sources of type answers, in order
    std::vector<int> positions; // progress IDs, in order
    // Set when a type answer's source is below the position already reported, meaning a unit came
    // in behind the progress.
    bool sawAnswerBehindProgress = false;
    // Only set when position reaches last; a 3000 ms gap without any reply returns the log with
    // this false.
    bool ended = false;
};

// A 4 or 7 starts one [8, 2] poll unless one is already open. A 6 closes it. A 5 carries a
// message, logged when it is a type answer (m[0] 7, m[5] 10), and is followed by a new poll. A 27
// reports progress in payload[0]. position only moves forward on answers but is overwritten by
// progress.
ScanLog runScan(SimHarness& h, uint8_t first, uint8_t last) {
    ScanLog log;
    int position = first;
    bool outstanding = false;
    h.write({25, 4, first, last});
    while (position < last) {
        const auto r = h.nextReply(3000);
        if (!r)
            return log;
        if ((r->code == 4 || r->code == 7) && !outstanding) {
            h.write({8, 2});
            outstanding = true;
        } else if (r->code == 6) {
            outstanding = false;
        } else if (r->code == 5) {
            const Bytes& m = r->payload;
            if (m[0] == 7 && m[5] == 10) {
                log.found.push_back(m[2]);
                log.sawAnswerBehindProgress |= m[2] < position;
                position = std::max<int>(position, m[2]);
            }
            h.write({8, 2});
            outstanding = true;
        } else if (r->code == 27) {
            log.positions.push_back(r->payload[0]);
            position = r->payload[0];
        }
    }
    log.ended = true;
    return log;
}

TEST(ConfiguratorScan, FindsEveryUnitBeforeReportingTheEnd) {
    // Unit 254 sits just below last = 255, so the scan must find it before reporting its end.
    SimHarness h(withUnits({{5, UnitRfidReader}, {7, 12}, {9, UnitRfidReader}, {254, UnitRT37}}));
    const ScanLog log = runScan(h, 1, 255);
    EXPECT_TRUE(log.ended);
    EXPECT_EQ(log.found, (std::vector<int>{5, 7, 9, 254}));
    EXPECT_FALSE(log.sawAnswerBehindProgress);
    ASSERT_FALSE(log.positions.empty());
    EXPECT_EQ(log.positions.back(), 255);
    EXPECT_TRUE(std::is_sorted(log.positions.begin(), log.positions.end()));
    // Never more than 3 s without progress: the PC gives up after that.
    EXPECT_LT(h.installation->behaviour.scanStepMs * h.installation->behaviour.scanProgressEvery, 3000);
    EXPECT_FALSE(h.configurator->scanning());
}

TEST(ConfiguratorScan, CoversOnlyTheAskedRange) {
    SimHarness h(withUnits({{5, UnitRfidReader}, {20, UnitRfidReader}, {40, UnitRfidReader}}));
    // Units at 5 and 40 lie outside 10..30 and must not be reported.
    const ScanLog log = runScan(h, 10, 30);
    EXPECT_TRUE(log.ended);
    EXPECT_EQ(log.found, std::vector<int>{20});
    EXPECT_EQ(log.positions.back(), 30);
}

TEST(ConfiguratorScan, StopEndsTheScanQuietly) {
    SimHarness h(withUnits({{200, UnitRfidReader}}));
    h.write({25, 4, 1, 255});
    const Bytes before = h.readFor(200);
    EXPECT_FALSE(before.empty()); // progress so far
    EXPECT_TRUE(h.configurator->scanning());
    // [25, 4, 0, 0] ends the scan: no progress or poll announcement follows for 4 s.
    h.write({25, 4, 0, 0});
    EXPECT_TRUE(h.readFor(4000).empty());
    EXPECT_FALSE(h.configurator->scanning());
}

TEST(ConfiguratorScan, ResetDuringAScanRepliesAndStopsIt) {
    SimHarness h;
    h.write({25, 4, 1, 255});
    // Lets the scan start before the reset.
    h.readFor(30);
    EXPECT_EQ(h.exchange({0, 2}), Bytes{255});
    EXPECT_TRUE(h.readFor(4000).empty());
}

TEST(ConfiguratorPacing, RepliesComeAtTheLineSpeed) {
    SimHarness h;
    // At 57600 baud each byte takes about 0.174 ms, so four bytes take about 0.69 ms; with the 1
    // ms delay the reply is complete after about 1.69 ms, inside the second 1 ms read.
    h.configurator->pacedBaud = 57600;
    h.write({4, 2});
    // Four bytes at ~0.174 ms each, plus the configurator's 1 ms.
    EXPECT_EQ(h.readFor(1).size(), 0u);
    EXPECT_EQ(h.readFor(1).size(), 4u);
}

} // namespace
} // namespace vesk::test
