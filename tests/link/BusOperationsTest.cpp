/*
 * Tests Bus request/answer operations against a scripted wire on a virtual clock. One
 * parameterized suite runs every operation against a silent bus. It pins down each operation's
 * exact first frame, how many times it resends, the total time spent waiting and the result on
 * giving up. The fixture-based tests then script unit answers through a ConfiguratorPeer to check
 * answer matching, retries on mismatched answers, count clamping, BCD decoding, password length
 * limits and behaviour on link errors. Requests carry U at byte 1 and 255 at byte 2; answers carry
 * 255 at byte 1 and U at byte 2.
 */
#include "BusPeer.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Bytes;
using test::Carried;
using test::Frame;
using test::Msg;

// Unit address used in every request and expected answer below.
constexpr int U = 5;

// Every bus operation against a silent bus: the exact first frame it sends, how many times it
// sends, how long it waits in all and what it reports.
struct SilentCase {
    // Test name suffix, produced by the name generator in the instantiation below.
    const char* name;
    // Runs the operation and folds its result into an int, so bool, enum and struct results fit
    // one column.
    std::function<int(Bus&)> run;
    // Expected first carried frame: a 4-byte header built from Frame's first argument, then the
    // message.
    Bytes firstFrame;
    // Total number of frames carried, the first send included.
    int sends;
    // Virtual milliseconds from start to give-up. For example, 5 sends in 1000 ms is 200 ms per
    // attempt, and 5 in 1400 is 280.
    int64_t elapsedMs;
    // What the operation returns when nothing answers.
    int result;
};

// Lets bool-returning operations share the int result column.
int asInt(bool b) {
    return b ? 1 : 0;
}

class SilentBus : public test::BusFixture, public ::testing::WithParamInterface<SilentCase> {};

// Asserts the frame list is non-empty before indexing it, so a case that sends nothing fails
// cleanly.
TEST_P(SilentBus, SendsTheRequestAndGivesUp) {
    const SilentCase& c = GetParam();
    const int64_t start = clock.nowMs();
    EXPECT_EQ(c.run(bus), c.result);
    const auto frames = carriedFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), c.firstFrame);
    EXPECT_EQ(static_cast<int>(frames.size()), c.sends);
    EXPECT_EQ(clock.nowMs() - start, c.elapsedMs);
}

Bytes filled(size_t n, uint8_t v) {
    return Bytes(n, v);
}

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Multi-byte addresses go low byte first: 0x1234 is sent as 0x34,0x12 and 0x01020304 as 4,3,2,1.
// Byte 3 is the message length, e.g. the login message is 10 plus the password length.
const SilentCase kSilentCases[] = {
    {"EnterConfig", [](Bus& b) { return b.EnterConfig(U); },
     Frame(7, Msg({1, U, 255, 9, 0, 1, 0x55, 0xAA, 0})), 5, 1000, BusNoAnswer},
    {"LoginUnitEmpty", [](Bus& b) { return b.LoginUnit(U, ""); },
     Frame(7, Msg({1, U, 255, 10, 0, 1, 0x55, 0xAA, 0, 0})), 5, 1000, BusNoAnswer},
    {"LoginUnit", [](Bus& b) { return b.LoginUnit(U, "ab"); },
     Frame(7, Msg({1, U, 255, 12, 0, 1, 0x55, 0xAA, 'a', 'b', 0, 0})), 5, 1000, BusNoAnswer},
    {"LeaveConfig", [](Bus& b) { return b.LeaveConfig(U); }, Frame(7, Msg({1, U, 255, 7, 0, 2, 0})), 5, 1000,
     BusNoAnswer},
    {"ClearUnitAccess", [](Bus& b) { return b.ClearUnitAccess(U); }, Frame(7, Msg({1, U, 255, 7, 0, 46, 0})), 5,
     1000, BusNoAnswer},
    {"RestartUnit", [](Bus& b) { return asInt(b.RestartUnit(U)); }, Frame(7, Msg({1, U, 255, 7, 0, 11, 0})), 1, 100,
     0},
    // Queries change nothing in the unit: a lost answer is asked for again, like a block's.
    {"QueryUnitType", [](Bus& b) { return b.QueryUnitType(U); }, Frame(7, Msg({1, U, 255, 7, 0, 9, 0})), 5, 1000,
     BusNoAnswer},
    {"QueryUnitTypeOnce", [](Bus& b) { return b.QueryUnitType(U, 1); }, Frame(7, Msg({1, U, 255, 7, 0, 9, 0})), 1,
     200, BusNoAnswer},
    {"QueryVersion", [](Bus& b) { return b.QueryVersion(U).result; }, Frame(7, Msg({1, U, 255, 7, 0, 20, 0})), 5,
     1000, BusNoAnswer},
    {"ReadEepromBlock",
     [](Bus& b) {
         // The answer buffer stays untouched because nothing replies.
         Reply a;
         return b.ReadEepromBlock(U, 0x1234, 8, a);
     },
     Frame(7, Msg({1, U, 255, 10, 0, 4, 0x34, 0x12, 8, 0})), 5, 1000, BusNoAnswer},
    {"WriteEepromBlockPadsTheBlock",
     [](Bus& b) {
         const Bytes data{1, 2, 3};
         // Three data bytes are sent with their count of 3 and zero-padded to the 8-byte block,
         // giving an 18-byte message.
         return b.WriteEepromBlock(U, 0x10, data, 8);
     },
     Frame(0, Msg({1, U, 255, 18, 0, 3, 0x10, 0, 3, 1, 2, 3, 0, 0, 0, 0, 0, 0})), 5, 1400, BusNoAnswer},
    {"ReadFlashBlock",
     [](Bus& b) {
         Reply a;
         // Five sends over 1000 ms: 200 ms per attempt.
         return b.ReadFlashBlock(255, U, 0x0120, 32, 3, a);
     },
     Frame(7, Msg({1, U, 255, 10, 3, 15, 0x20, 0x01, 32, 0})), 5, 1000, BusNoAnswer},
    {"WriteFlashBlock",
     [](Bus& b) {
         const Bytes data{9, 8};
         return b.WriteFlashBlock(U, 0x40, data, 14);
     },
     Frame(0, Msg({1, U, 255, 12, 0, 14, 0x40, 0, 2, 9, 8, 0})), 5, 1650, BusNoAnswer},
    {"EndFlashWrite", [](Bus& b) { return asInt(b.EndFlashWrite(255, U, U, 0x1FF, 14)); },
     Frame(0, Msg({1, U, 255, 10, 0, 14, 0xFF, 0x01, 0, 0})), 5, 1650, 0},
    {"ReadMemory32Block",
     [](Bus& b) {
         Reply a;
         return b.ReadMemory32Block(U, 0x01020304, 32, a);
     },
     Frame(7, Msg({1, U, 255, 12, 0, 27, 4, 3, 2, 1, 32, 0})), 1, 200, BusNoAnswer},
    {"WriteFlash32Piece",
     [](Bus& b) {
         const Bytes data = filled(32, 0xA5);
         // The message is 11 header bytes, 32 data bytes and 1 check byte, so its length byte is
         // 44.
         return asInt(b.WriteFlash32Piece(U, 0x400, data));
     },
     Frame(0, Msg(cat(cat({1, U, 255, 44, 0, 26, 0, 4, 0, 0, 32}, filled(32, 0xA5)), {0}))), 1, 280, 0},
    {"CommitFlashPage", [](Bus& b) { return asInt(b.CommitFlashPage(U, U, 0x800)); },
     Frame(0, Msg({1, U, 255, 12, 0, 26, 0, 8, 0, 0, 0, 0})), 1, 330, 0},
    {"ReadRecordsBlock",
     [](Bus& b) {
         Reply a;
         return b.ReadRecordsBlock(U, 0x20, 32, a);
     },
     Frame(7, Msg({1, U, 255, 12, 0, 23, 0x20, 0, 0, 0, 32, 0})), 1, 200, BusNoAnswer},
    {"EraseRecordsWithCode", [](Bus& b) { return asInt(b.EraseRecordsRequest(U, 7)); },
     Frame(0, Msg({1, U, 255, 7, 0, 25, 0})), 5, 1000, 0},
    {"EraseRecordsReceiptOnly", [](Bus& b) { return asInt(b.EraseRecordsRequest(U, 0)); },
     Frame(0, Msg({1, U, 255, 7, 0, 25, 0})), 5, 1000, 0},
    {"ConfigWriteStart", [](Bus& b) { return asInt(b.ConfigWriteStart(U, 0x11223344)); },
     Frame(0, Msg({1, U, 255, 12, 0, 39, 0x44, 0x33, 0x22, 0x11, 0, 0})), 1, 300, 0},
    {"WriteConfigBlock",
     [](Bus& b) {
         const Bytes data{1, 2};
         return asInt(b.WriteConfigBlock(U, 0x10, data));
     },
     Frame(0, Msg({1, U, 255, 12, 0, 40, 0x10, 0, 2, 1, 2, 0})), 1, 200, 0},
    {"SendPassThrough",
     [](Bus& b) {
         const Bytes body{4};
         Reply a;
         // A pass-through send waits only as long as the timeout passed in (100 ms) and is not
         // repeated.
         return asInt(b.SendPassThrough(U, body, 100, a));
     },
     Frame(0, Msg({1, U, 255, 8, 0, 12, 4, 0})), 1, 100, 0},
    {"ReadUnitClock", [](Bus& b) { return b.ReadUnitClock(U).year; },
     Frame(0, Msg({15, U, 255, 9, 0, 11, 0, 0, 0})), 5, 1000, 0},
    {"ReadUnitName", [](Bus& b) { return static_cast<int>(b.ReadUnitName(U).size()); },
     Frame(7, Msg({1, U, 255, 7, 0, 28, 0})), 1, 200, 0},
    {"ReadMemorySize", [](Bus& b) { return static_cast<int>(b.ReadMemorySize(U)); },
     Frame(2, Msg({3, U, 255, 8, 11, 11, 0, 0})), 5, 500, 0},
    {"ReadCardCount", [](Bus& b) { return static_cast<int>(b.ReadCardCount(U)); },
     Frame(2, Msg({3, U, 255, 8, 18, 18, 0, 0})), 5, 500, -1},
    {"SendShortCommand", [](Bus& b) { return asInt(b.SendShortCommand(U, 44, 3)); },
     Frame(2, Msg({3, U, 255, 8, 44, 44, 3, 0})), 5, 500, 0},
    {"SendShortCommandAcked", [](Bus& b) { return asInt(b.SendShortCommandAcked(U, 5, 0)); },
     Frame(2, Msg({3, U, 255, 8, 5, 5, 0, 0})), 5, 500, 0},
    {"SendRawMessageSetsTheCheckByte",
     [](Bus& b) {
         // The 0x77 in the last place never reaches the wire: the frame sent matches what Msg
         // builds from the same bytes with a 0 there.
         Bytes m{4, U, 255, 9, 0, 45, 1, 2, 0x77};
         return asInt(b.SendRawMessage(m, 2));
     },
     Frame(2, Msg({4, U, 255, 9, 0, 45, 1, 2, 0})), 5, 500, 0},
};

// Each case's name becomes its test name, so a failure names the operation.
INSTANTIATE_TEST_SUITE_P(EveryOperation, SilentBus, ::testing::ValuesIn(kSilentCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vesk

namespace vesk {
namespace {

using test::Bytes;
using test::Msg;

// Adds a ConfiguratorPeer on the fixture's wire, so tests can react to each request the bus sends.
struct AnsweredBus : test::BusFixture {
    std::unique_ptr<test::ConfiguratorPeer> peer;
    void SetUp() override {
        BusFixture::SetUp();
        peer = std::make_unique<test::ConfiguratorPeer>(*wire, clock);
    }
    // The unit answers every request with these messages, one after the other.
    void unitAnswers(std::vector<Bytes> answers) {
        // A shared queue lets the callback consume answers across calls while every copy of the
        // lambda sees the same state.
        auto queue = std::make_shared<std::deque<Bytes>>(answers.begin(), answers.end());
        peer->onMessage = [this, queue](const Bytes&) {
            // Once the queue is empty the unit stays silent, so extra requests go unanswered.
            if (queue->empty())
                return;
            peer->unitSends(queue->front());
            queue->pop_front();
        };
    }
};

TEST_F(AnsweredBus, EnterConfigAndLoginMapTheAnswerCodes) {
    // Answer code 7 maps to BusOk and 61 to BusPasswordNeeded, both for entering config and for
    // login.
    unitAnswers({Msg({7, 255, U, 7, 0, 7, 0}), Msg({7, 255, U, 7, 0, 61, 0}), Msg({7, 255, U, 7, 0, 61, 0})});
    EXPECT_EQ(bus.EnterConfig(U), BusOk);
    EXPECT_EQ(bus.EnterConfig(U), BusPasswordNeeded);
    EXPECT_EQ(bus.LoginUnit(U, "tamprel"), BusPasswordNeeded);
}

TEST_F(AnsweredBus, AnswersFromOtherUnitsOrWithOtherCodesAreNotTaken) {
    // The answer from unit 9 and the answer with code 3 are both ignored. The request is resent
    // each time, and the third answer is accepted, giving 3 frames.
    unitAnswers({Msg({7, 255, 9, 7, 0, 7, 0}), Msg({7, 255, U, 7, 0, 3, 0}), Msg({7, 255, U, 7, 0, 7, 0})});
    EXPECT_EQ(bus.LeaveConfig(U), BusOk);
    EXPECT_EQ(carriedFrames().size(), 3u);
}

TEST_F(AnsweredBus, QueryUnitTypeAndVersion) {
    unitAnswers({Msg({7, 255, U, 9, 0, 10, 60, 0, 0})});
    EXPECT_EQ(bus.QueryUnitType(U), 60);
    peer->onMessage = [this](const Bytes&) {
        // The unrelated answer at 5 ms is skipped, and the version answer at 150 ms still comes
        // within the wait.
        peer->unitSends(Msg({7, 255, U, 7, 0, 7, 0}), 5); // an unrelated answer first
        peer->unitSends(Msg({7, 255, U, 11, 0, 21, 0, 24, 12, 4, 0}), 150);
    };
    const UnitVersion v = bus.QueryVersion(U);
    EXPECT_EQ(v.result, BusOk);
    EXPECT_EQ(v.day, 4);
    EXPECT_EQ(v.month, 12);
    // The version bytes 24, 12, 4 decode as year 2000+24, month 12, day 4.
    EXPECT_EQ(v.year, 2024);
}

TEST_F(AnsweredBus, VersionCodeZeroMeansNoVersionSupport) {
    // Code 0 in byte 5 is reported as BusNoVersion instead of a timeout.
    unitAnswers({Msg({7, 255, U, 7, 0, 0, 0})});
    EXPECT_EQ(bus.QueryVersion(U).result, BusNoVersion);
}

TEST_F(AnsweredBus, FlashAnswerForAnotherAddressCountsAsAFailedSend) {
    // The first answer is for address 0x0200, not the requested 0x0120. It is rejected and the
    // request sent again, which is why 2 frames are carried.
    unitAnswers({Msg({7, 255, U, 14, 0, 15, 0x00, 0x02, 4, 1, 2, 3, 4, 0}),
                 Msg({7, 255, U, 14, 1, 15, 0x20, 0x01, 4, 5, 6, 7, 8, 0})});
    Reply a;
    ASSERT_EQ(bus.ReadFlashBlock(255, U, 0x0120, 4, 1, a), BusOk);
    EXPECT_EQ(carriedFrames().size(), 2u);
    // AnswerData takes the count at byte 8 and the data from byte 9.
    const auto data = Bus::AnswerData(a, 8, 9);
    EXPECT_EQ(Bytes(data.begin(), data.end()), (Bytes{5, 6, 7, 8}));
}

TEST_F(AnsweredBus, CountsInAnswersAreClampedToTheBytesPresent) {
    // Byte 10 claims 200 bytes, the message holds 2; the name claims 50 characters, holds 3.
    unitAnswers({Msg({7, 255, U, 14, 0, 27, 0, 0, 0, 0, 200, 0xAB, 0xCD, 0}),
                 Msg({7, 255, U, 11, 0, 28, 50, 'D', 'v', 'e', 0})});
    Reply a;
    ASSERT_EQ(bus.ReadMemory32Block(U, 0, 32, a), BusOk);
    // The claimed 200 is cut to the 2 bytes actually present; the name likewise comes back as
    // "Dve", not 50 characters.
    const auto data = Bus::AnswerData(a, 10, 11);
    EXPECT_EQ(Bytes(data.begin(), data.end()), (Bytes{0xAB, 0xCD}));
    EXPECT_EQ(bus.ReadUnitName(U), QStringLiteral("Dve"));
}

TEST_F(AnsweredBus, UnitClockIsDecodedFromBcd) {
    // Each BCD byte decodes digit by digit: 0x59 gives 59 and 0x24 gives year 2024.
    unitAnswers({Msg({15, 255, U, 16, 0, 11, 0, 7, 0x59, 0x30, 0x23, 0x31, 0x06, 0x12, 0x24, 0})});
    const UnitClock c = bus.ReadUnitClock(U);
    EXPECT_EQ(c.second, 59);
    EXPECT_EQ(c.minute, 30);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.day, 31);
    EXPECT_EQ(c.weekday, 6);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.year, 2024);
}

TEST_F(AnsweredBus, MemorySizeComesAfterTheReceipt) {
    peer->onMessage = [this](const Bytes&) {
        // The single byte 2 arrives before the answer message, and the size is read only from the
        // message after it.
        wire->deliverAfter(2, {2});
        peer->unitSends(Msg({13, 255, U, 11, 0, 11, 0x00, 0x00, 0x01, 0x00, 0}), 10);
    };
    // Bytes 0x00,0x00,0x01,0x00 read little-endian give 0x00010000 = 65536.
    EXPECT_EQ(bus.ReadMemorySize(U), 65536u);
}

TEST_F(AnsweredBus, ShortCommandAckMustNameTheSentTypeAndCheckByte) {
    const Bytes sent = Msg({3, U, 255, 8, 5, 5, 0, 0});
    peer->onMessage = [this, sent](const Bytes&) {
        // An ack whose check byte differs from the one sent is ignored. The second, matching ack
        // arrives within the same wait, so no resend happens.
        wire->deliverAfter(2, test::Carried(Msg({2, 255, U, 8, 0, 3, 0x42, 0}))); // wrong check byte
        wire->deliverAfter(4, test::Carried(Msg({2, 255, U, 8, 0, 3, sent.back(), 0})));
    };
    EXPECT_TRUE(bus.SendShortCommandAcked(U, 5, 0));
    EXPECT_EQ(carriedFrames().size(), 1u);
}

TEST_F(AnsweredBus, PassThroughVariantsCheckByte6AndSequence) {
    peer->onMessage = [this](const Bytes&) {
        // Only the second answer has byte 4 equal to the requested sequence 2 and byte 6 equal to
        // 9, so it is the one taken.
        peer->unitSends(Msg({7, 255, U, 9, 3, 12, 8, 1, 0}), 5);
        peer->unitSends(Msg({7, 255, U, 9, 2, 12, 9, 1, 0}), 30);
    };
    const Bytes body{9};
    Reply a;
    ASSERT_TRUE(bus.SendPassThrough(U, body, 100, a, {.byte6 = 9, .sequence = 2}));
    EXPECT_EQ(a[6], 9);
}

TEST_F(AnsweredBus, EndFlashWriteNumbersItsAttempts) {
    EXPECT_FALSE(bus.EndFlashWrite(255, U, 7, 0x10, 14));
    const auto frames = carriedFrames();
    ASSERT_EQ(frames.size(), 5u);
    // Message byte 4 of each resend counts the attempts 0 to 4.
    for (uint8_t k = 0; k < 5; ++k)
        EXPECT_EQ(frames[k][4 + 4], k);
}

TEST_F(AnsweredBus, OverlongPasswordsAreRefusedWithoutSending) {
    // 242 characters would make a 252-byte message, over the 251 that fits a binary frame, so
    // nothing is sent. In text mode the limit is 255, so 246 is refused and 245 allowed.
    EXPECT_EQ(bus.LoginUnit(U, QByteArray(242, 'x')), BusPasswordNeeded);
    EXPECT_TRUE(wire->written.empty());
    link.setMode(LinkMode::Text);
    EXPECT_EQ(bus.LoginUnit(U, QByteArray(246, 'x')), BusPasswordNeeded);
    EXPECT_TRUE(wire->written.empty());
}

TEST_F(AnsweredBus, LongestPasswordFitsTheFrame) {
    unitAnswers({Msg({7, 255, U, 7, 0, 7, 0})});
    EXPECT_EQ(bus.LoginUnit(U, QByteArray(241, 'x')), BusOk);
    const Bytes f = carriedFrames().front();
    EXPECT_EQ(f[1], 255);
    // A 241-character password gives a message length of 10 + 241 = 251.
    EXPECT_EQ(f[4 + 3], 251);
}

TEST_F(AnsweredBus, TextLinkCarriesPasswordsUpToTheBusMaximum) {
    link.setMode(LinkMode::Text);
    EXPECT_EQ(bus.LoginUnit(U, QByteArray(245, 'x')), BusNoAnswer);
    ASSERT_EQ(wire->written.size(), 5u);
    const std::string text(wire->written.front().begin(), wire->written.front().end());
    // "Message:" (8 characters), two hex digits for each of the 255 bytes, and one final
    // character.
    EXPECT_EQ(text.size(), 8 + 2 * 255 + 1);
    EXPECT_EQ(text.substr(0, 16), "Message:0105FFFF");
}

TEST_F(AnsweredBus, PulledAdapterFailsAtOnceWithoutSending) {
    wire->failWith(FtStatus::IoError);
    // Reading the receive count lets the Link notice the IoError and stop being ready.
    link.rxCount(); // the driver notices
    ASSERT_FALSE(link.ready());
    const int64_t start = clock.nowMs();
    EXPECT_EQ(bus.EnterConfig(U), BusNotReady);
    EXPECT_FALSE(bus.SendShortCommand(U, 5, 0));
    EXPECT_EQ(bus.QueryVersion(U).result, BusNotReady);
    // Every operation returns at once, and no time passes on the clock.
    EXPECT_EQ(clock.nowMs(), start);
    EXPECT_TRUE(wire->written.empty());
}

TEST_F(AnsweredBus, OtherStickyErrorsAreClearedByTheNextOperation) {
    // Unlike the pulled adapter, a FailedToWrite error does not block the next operation, and that
    // operation succeeds.
    link.setError(QStringLiteral("FT_Write "), FtStatus::FailedToWrite);
    unitAnswers({Msg({7, 255, U, 7, 0, 7, 0})});
    EXPECT_EQ(bus.LeaveConfig(U), BusOk);
}

TEST(BcdConversion, RoundTrips) {
    // Round-trips all two-digit values 0 to 99.
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(BcdToInt(IntToBcd(n)), n);
    EXPECT_EQ(IntToBcd(59), 0x59);
    EXPECT_EQ(BcdToInt(0x23), 23);
}

TEST(BusFrame, BuildBusFrameFillsHeaderLengthAndCheck) {
    // Four header bytes plus an 8-byte message. The test fills in only the message body;
    // BuildBusFrame writes the header, the length at f[7] and the check byte.
    std::array<uint8_t, 4 + 8> f{};
    f[4] = 1;
    f[5] = 5;
    f[6] = 255;
    f[8] = 0;
    f[9] = 24;
    f[10] = 3;
    ASSERT_TRUE(BuildBusFrame(f, 7, 8));
    EXPECT_EQ(Bytes(f.begin(), f.end()), Frame(7, Msg({1, 5, 255, 8, 0, 24, 3, 0})));
    // A length of 9 needs 13 bytes but the buffer holds 12, so nothing is built.
    EXPECT_FALSE(BuildBusFrame(f, 7, 9)); // does not fit the buffer
}

} // namespace
} // namespace vesk
