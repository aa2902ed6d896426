/*
 * Drives Bus's waiting calls against a scripted wire on a virtual clock: each test schedules
 * configurator replies at fixed milliseconds, then checks the result, the final clock time and the
 * frames written. In configurator mode a wait polls with [2, 2], or with [28, 2] for ListenBus. It
 * sends a receipt [3, 2] for each carried message, treats reply 6 as nothing ready and reply 4 as
 * an announcement, and lets a busy message stretch the deadline. The text-mode fixture shows the
 * same calls reading hex text lines, with no polls, receipts or configurator frames.
 */
#include "BusPeer.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Bytes;
using test::Carried;
using test::Msg;

constexpr int kWaitingUnit = 5;
// In the messages built here byte 0 is the type, byte 2 the sending unit and byte 3 equals the
// message length; Msg fills the last byte.
const Bytes kAnswer = Msg({7, 255, kWaitingUnit, 8, 0, 7, 1, 0});
// Type 10 is the busy message; the tests expect its byte 5, here 150, as the time in ms the wait
// may run on from its arrival.
const Bytes kBusy150 = Msg({10, 255, kWaitingUnit, 7, 0, 150, 0});

struct Waits : test::BusFixture {};

// The busy message lands at 190 with only 10 ms of the 200 left; 150 is more than that, so the
// wait ends at 190 + 150 = 340 with no answer.
TEST_F(Waits, BusyMessageLateInTheWaitRestartsItWithItsTime) {
    wire->deliverAt(1, {6});
    wire->deliverAt(190, Carried(kBusy150));
    Reply m;
    EXPECT_FALSE(bus.WaitMessage(7, kWaitingUnit, 200, m));
    EXPECT_EQ(clock.nowMs(), 190 + 150);
}

// The answer at 335 is past the original 200 ms deadline but inside the extension to 340, so it is
// returned.
TEST_F(Waits, AnswerAfterTheBusyExtensionIsTaken) {
    wire->deliverAt(1, {6});
    wire->deliverAt(190, Carried(kBusy150));
    wire->deliverAt(335, Carried(kAnswer));
    Reply m;
    ASSERT_TRUE(bus.WaitAnswer(7, kWaitingUnit, 200, m, true));
    EXPECT_EQ(Bytes(m.bytes().begin(), m.bytes().end()), kAnswer);
}

// At 20 there are 180 ms left, more than the 150 asked for, so the deadline stays at 200.
TEST_F(Waits, BusyMessageWithLessThanTheRemainingTimeChangesNothing) {
    wire->deliverAt(1, {6});
    wire->deliverAt(20, Carried(kBusy150));
    Reply m;
    EXPECT_FALSE(bus.WaitMessage(7, kWaitingUnit, 200, m));
    EXPECT_EQ(clock.nowMs(), 200);
}

// Reply 4 at 195 leaves only 5 ms, so the wait restarts with 20 ms and ends at 215; the
// announcement also draws a second [2, 2] poll.
TEST_F(Waits, LateReply4RestartsTheWaitWith20ms) {
    wire->deliverAt(1, {6});
    wire->deliverAt(195, {4});
    Reply m;
    EXPECT_FALSE(bus.WaitMessage(7, kWaitingUnit, 200, m));
    EXPECT_EQ(clock.nowMs(), 215);
    // The announcement was followed by a poll.
    EXPECT_EQ(std::count(wire->written.begin(), wire->written.end(), Bytes{2, 2}), 2);
}

// At 50 there are 150 ms left, so reply 4 only draws a poll and the deadline stays at 200.
TEST_F(Waits, EarlyReply4OnlyPolls) {
    wire->deliverAt(1, {6});
    wire->deliverAt(50, {4});
    Reply m;
    EXPECT_FALSE(bus.WaitMessage(7, kWaitingUnit, 200, m));
    EXPECT_EQ(clock.nowMs(), 200);
}

// No reply 6 answers the first poll, so it is still outstanding when reply 4 arrives and no second
// poll is written.
TEST_F(Waits, Reply4WhileAPollIsOutstandingSendsNoSecondPoll) {
    wire->deliverAt(50, {4});
    Reply m;
    EXPECT_FALSE(bus.WaitMessage(7, kWaitingUnit, 200, m));
    EXPECT_EQ(std::count(wire->written.begin(), wire->written.end(), Bytes{2, 2}), 1);
}

// Each carried message gets a receipt [3, 2] and then a fresh poll, whether it came from unit 9 or
// from the awaited unit 5.
TEST_F(Waits, EveryMessageIsReceiptedAndOthersAreSkipped) {
    wire->deliverAt(1, Carried(Msg({7, 255, 9, 8, 0, 7, 1, 0}))); // another unit
    wire->deliverAt(3, Carried(kAnswer));
    Reply m;
    ASSERT_TRUE(bus.WaitMessage(7, kWaitingUnit, 200, m));
    const std::vector<Bytes> expected{{2, 2}, {3, 2}, {2, 2}, {3, 2}};
    EXPECT_EQ(wire->written, expected);
}

// A 5 ms wait writes no poll at all, and WaitAnswer with its last argument false writes nothing
// even over 100 ms.
TEST_F(Waits, ShortWaitSendsNoFirstPoll) {
    Reply m;
    EXPECT_FALSE(bus.WaitMessage(7, kWaitingUnit, 5, m));
    EXPECT_TRUE(wire->written.empty());
    EXPECT_FALSE(bus.WaitAnswer(7, kWaitingUnit, 100, m, false));
    EXPECT_TRUE(wire->written.empty());
}

// Type 0 with unit 0 accepts the first message that is not busy, here the type 13 one at 2 ms.
TEST_F(Waits, TypeZeroTakesAnythingButBusy) {
    wire->deliverAt(1, Carried(kBusy150));
    wire->deliverAt(2, Carried(Msg({13, 255, kWaitingUnit, 7, 0, 11, 0})));
    Reply m;
    ASSERT_TRUE(bus.WaitMessage(0, 0, 200, m));
    EXPECT_EQ(m.type(), 13);
}

// The reply at 140 comes after the 100 ms time-out but inside the 150 ms the busy message at 10
// asked for.
TEST_F(Waits, WaitReplyRaisesItsTimeOutForABusyUnit) {
    wire->deliverAt(10, Carried(kBusy150));
    wire->deliverAt(140, {2});
    Reply r;
    EXPECT_TRUE(bus.WaitReply(2, 100, r));
}

// An acknowledgement must carry the sent type (3) in byte 5 and the sent check byte in byte 6. The
// type 4 one at 5 ms is passed over, and the wait ends at 10 ms when the matching one arrives.
TEST_F(Waits, WaitAckWantsTheSentTypeAndCheckByte) {
    const Bytes sent = Msg({3, kWaitingUnit, 255, 8, 5, 5, 0, 0});
    wire->deliverAt(5, Carried(Msg({2, 255, kWaitingUnit, 8, 0, 4, sent.back(), 0}))); // other type
    wire->deliverAt(10, Carried(Msg({2, 255, kWaitingUnit, 8, 0, 3, sent.back(), 0})));
    EXPECT_TRUE(bus.WaitAck(100, sent));
    EXPECT_EQ(clock.nowMs(), 10);
    EXPECT_TRUE(wire->written.empty()); // no polls, no receipts
}

// With no time-out, ListenBus polls with [28, 2], skips unit 9's message, polls again and stops on
// reply 6.
TEST_F(Waits, ListenBusWithoutTimeOutEndsWhenNothingIsLeft) {
    wire->deliverAt(0, Carried(Msg({4, 255, 9, 8, 0, 3, 1, 0}))); // another unit: skipped
    wire->deliverAt(0, {6});
    Reply m;
    EXPECT_FALSE(bus.ListenBus(4, kWaitingUnit, m));
    const std::vector<Bytes> expected{{28, 2}, {28, 2}};
    EXPECT_EQ(wire->written, expected);
}

TEST_F(Waits, ListenBusReturnsAMatchingMessage) {
    wire->deliverAt(0, Carried(Msg({4, 255, kWaitingUnit, 8, 0, 3, 1, 0})));
    Reply m;
    ASSERT_TRUE(bus.ListenBus(4, kWaitingUnit, m));
    EXPECT_EQ(m[6], 1);
}

// The busy 30 at 0 runs the wait to 30, and reply 4 at 25 is late in it, so the wait moves to 45
// and the answer at 40 is taken; the test counts three [28, 2] polls.
TEST_F(Waits, ListenBusWaitsForABusyUnitAndALateAnnouncement) {
    wire->deliverAt(0, Carried(Msg({10, 255, kWaitingUnit, 7, 0, 30, 0}))); // 30 ms more, please
    wire->deliverAt(1, {6});
    wire->deliverAt(25, {4}); // late in those 30 ms: 20 ms from here
    wire->deliverAt(40, Carried(Msg({4, 255, kWaitingUnit, 8, 0, 3, 2, 0})));
    Reply m;
    ASSERT_TRUE(bus.ListenBus(4, kWaitingUnit, m));
    EXPECT_EQ(m[6], 2);
    EXPECT_EQ(std::count(wire->written.begin(), wire->written.end(), Bytes{28, 2}), 3);
}

// Text mode: a reader attached directly; no configurator frames at all.
struct TextWaits : test::BusFixture {
    // Text mode is set only after the base SetUp has attached the wire and chosen the configurator
    // adapter.
    void SetUp() override {
        BusFixture::SetUp();
        link.setMode(LinkMode::Text);
    }
    static Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }
};

// Unit 9's message satisfies a wait for unit 5: in text mode the source is not checked, and
// nothing is written.
TEST_F(TextWaits, NoPollsNoReceiptsAndAnySource) {
    wire->deliverAt(3, text("Message:07FF0908000701001F"));
    Reply m;
    ASSERT_TRUE(bus.WaitAnswer(7, kWaitingUnit, 200, m, true));
    EXPECT_EQ(m.source(), 9);
    EXPECT_TRUE(wire->written.empty());
}

// A wait for reply 255 returns true at once without advancing the clock, while a wait for reply 2
// is satisfied by a carried text message.
TEST_F(TextWaits, OnlyTheReceiptWaitsAndAnAcknowledgementStandsInForIt) {
    Reply r;
    EXPECT_TRUE(bus.WaitReply(255, 50, r));
    EXPECT_EQ(clock.nowMs(), 0);
    wire->deliverAt(4, text("Message:02FF05070003FF"));
    EXPECT_TRUE(bus.WaitReply(2, 50, r));
}

// Each configurator command returns true without writing anything or letting time pass.
TEST_F(TextWaits, ConfiguratorCommandsSendNothingAndSucceed) {
    Reply r;
    EXPECT_TRUE(bus.ResetConfigurator());
    EXPECT_TRUE(bus.SetConfiguratorId(255));
    EXPECT_TRUE(bus.SetReceiveMode(0));
    EXPECT_TRUE(bus.MeasureLine(r));
    EXPECT_TRUE(wire->written.empty());
    EXPECT_EQ(clock.nowMs(), 0);
}

// SendPoll fails in text mode. For the carried message the check byte is 1 + 26 + 255 + 7 + 0 + 9
// = 298, which wraps to 42 = 0x2A, the last hex pair before the newline.
TEST_F(TextWaits, SendCommandSendsOnlyCarriedMessagesAsHex) {
    EXPECT_FALSE(bus.SendPoll());
    const Bytes message = Msg({1, 0x1A, 255, 7, 0, 9, 0});
    EXPECT_TRUE(bus.SendBusMessage(message, 7));
    ASSERT_EQ(wire->written.size(), 1u);
    EXPECT_EQ(wire->written[0], text("Message:011AFF0700092A\n"));
}

} // namespace
} // namespace vesk
