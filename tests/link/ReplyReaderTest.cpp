/*
 * Checks how bus.PrectiPrikaz turns the bytes that arrive on the fixture's wire into a reply code
 * and a payload. Fixed-size codes must be consumed whole. The length fields the device sends are
 * only trusted up to the bytes that actually came. Bus messages that are too short or cut off give
 * -1. Unknown codes are reported to the user, and the link is purged. Reply 17 carries the
 * short-circuit state of line D. The TextReplies fixture feeds the same kinds of message as
 * "Message:" hex text.
 */
#include "BusPeer.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Bytes;
using test::Carried;
using test::Msg;

struct Replies : test::BusFixture {
    // Returns the reply's bytes as a vector and puts the code from PrectiPrikaz into the
    // out-parameter.
    Bytes read(int& code) {
        Reply r;
        code = bus.PrectiPrikaz(r);
        return Bytes(r.bytes().begin(), r.bytes().end());
    }
};

struct ReplyCase {
    Bytes wire;
    int code;
    Bytes handed; // what the caller gets
};

TEST_F(Replies, EveryKnownCodeHandsOverItsPayload) {
    const Bytes message = Msg({7, 255, 5, 9, 0, 10, 60, 0, 0});
    // Some codes hand over nothing. Some hand over the bytes after the code (8, 9, 10, 16, 24,
    // 27). Others hand over the whole reply with its code and count (11, 13, 15, 17, 23).
    const ReplyCase cases[] = {
        {{1}, 1, {}},
        {{2}, 2, {}},
        {{3}, 3, {}},
        {{4}, 4, {}},
        {{6}, 6, {}},
        {{7}, 7, {}},
        {{12}, 12, {}},
        {{255}, 255, {}},
        {Carried(message), 5, message},
        {{8, 0x42}, 8, {0x42}},
        {{9, 1, 2, 3, 4, 5, 6}, 9, {1, 2, 3, 4, 5, 6}},
        {{10, 24, 12, 4}, 10, {24, 12, 4}},
        {{11, 2, 0xA, 0xB}, 11, {11, 2, 0xA, 0xB}},
        {{15, 3, 1, 2, 3}, 15, {15, 3, 1, 2, 3}},
        {{17, 4, 1, 2, 3, 4}, 17, {17, 4, 1, 2, 3, 4}},
        {{13, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33},
         13,
         {13, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33}},
        {{16, 7, 8, 9}, 16, {7, 8, 9}},
        {{23, 3, 1, 0xC1, 0xC2, 0xC3}, 23, {23, 3, 1, 0xC1, 0xC2, 0xC3}},
        {{23, 3, 0}, 23, {23, 0, 0}}, // no card: the length counts for nothing
        {{24, 1, 2, 3, 4}, 24, {1, 2, 3, 4}},
        {{25, 9}, 25, {}},
        {{26, 9, 9}, 26, {}},
        {{27, 42, 0}, 27, {42, 0}},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.wire[0]));
        wire->deliverAfter(0, c.wire);
        int code = 0;
        EXPECT_EQ(read(code), c.handed);
        EXPECT_EQ(code, c.code);
        // After each reply the receive queue must be empty, or leftover bytes would be read as the
        // start of the next case.
        EXPECT_EQ(link.rxCount(), 0u); // nothing of the reply is left behind
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Replies, NothingWaitingIsMinusOneAtOnce) {
    int code = 0;
    // With nothing queued, the read returns -1 without waiting: the virtual clock stays at 0.
    read(code);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(clock.nowMs(), 0);
}

TEST_F(Replies, UnknownCodeIsReportedWithWhatFollowedAndTheLinkPurged) {
    wire->deliverAfter(0, {0x14, 0xAB});
    // The byte that arrives 50 ms later is still included in the report, so the reader collects
    // what follows before it purges.
    wire->deliverAfter(50, {0x01});
    int code = 0;
    read(code);
    EXPECT_EQ(code, 0x14);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("Neznámá odpověď (vnitřní chyba):Hardware/PrectiPrikaz: 14 AB 01"));
    EXPECT_EQ(wire->purges, 2); // TX, then RX
}

// Lengths in answers are the sender's word only.
TEST_F(Replies, BusMessageShorterThanSevenBytesIsDropped) {
    // N is 6 here, below the 7-byte minimum, so the message is dropped and its bytes are taken off
    // the queue.
    wire->deliverAfter(0, {5, 7, 255, 5, 6, 0, 0x12});
    int code = 0;
    EXPECT_TRUE(read(code).empty());
    EXPECT_EQ(code, -1);
    EXPECT_EQ(link.rxCount(), 0u);
}

TEST_F(Replies, BusMessageLongerThanWhatArrivedIsDropped) {
    // N is 200, but only the 7 message bytes after the code come. The read waits on the virtual
    // clock, which the test pins at 200 ms, and then gives -1.
    wire->deliverAfter(0, {5, 7, 255, 5, 200, 0, 7, 1, 2});
    int code = 0;
    EXPECT_TRUE(read(code).empty());
    EXPECT_EQ(code, -1);
    EXPECT_EQ(clock.nowMs(), 200);
}

TEST_F(Replies, MessageHeadCutShortIsDropped) {
    wire->deliverAfter(0, {5, 7, 255});
    int code = 0;
    read(code);
    EXPECT_EQ(code, -1);
}

TEST_F(Replies, CountsAreClampedToTheBytesThatCame) {
    // The count 200 becomes 2 because only 2 bytes follow it. For code 23 the byte after the count
    // stands apart. So for {23, 250, 1, 9} only the 9 is counted, and the count becomes 1.
    wire->deliverAfter(0, {15, 200, 1, 2});
    int code = 0;
    EXPECT_EQ(read(code), (Bytes{15, 2, 1, 2}));
    wire->deliverAfter(0, {23, 250, 1, 9});
    EXPECT_EQ(read(code), (Bytes{23, 1, 1, 9}));
}

// Short circuit on data line D, as reply 17 reports it.
struct ShortCase {
    Bytes reply17;
    bool isShort;
};

TEST_F(Replies, Reply17ReportsAShortOnLineD) {
    // Reply 17 reports a short when its count is 0 or when every byte it counts is 0. Any nonzero
    // counted byte means no short.
    const ShortCase cases[] = {
        {{17, 0}, true},     {{17, 4, 0, 0, 0, 0}, true}, {{17, 2, 0, 0}, true}, {{17, 4, 1, 0, 0, 0}, false},
        {{17, 1, 9}, false},
    };
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.reply17.size());
        // A previous reply left bytes in the caller's buffer: they must not count.
        wire->deliverAfter(0, {17, 4, 1, 2, 3, 4});
        wire->deliverAfter(0, c.reply17);
        Reply r;
        EXPECT_EQ(bus.PrectiPrikaz(r), 17);
        EXPECT_EQ(bus.PrectiPrikaz(r), 17);
        EXPECT_EQ(Bus::isShortOnLineD(17, r), c.isShort);
    }
}

TEST_F(Replies, FailedOperationReportsTheShortInsteadOfNoAnswer) {
    // The first frame sent is answered with reply 17 and count 0. LeaveConfig must therefore
    // report BusShortOnLineD rather than no answer, and it must set the sticky flag.
    wire->onWrite = [this](const Bytes& f) {
        if (f[0] == 1)
            wire->deliverAfter(2, {17, 0});
    };
    EXPECT_EQ(bus.LeaveConfig(5), BusShortOnLineD);
    EXPECT_TRUE(bus.ShortOnLineD());
    // Any other reply but 6 clears the flag again.
    wire->onWrite = nullptr;
    wire->deliverAfter(0, {17, 0});
    wire->deliverAfter(5, {2});
    Reply r;
    // Here reply 17 arrives first and reply 2 follows 5 ms later. After reply 2 the flag must be
    // clear again.
    bus.WaitReply(255, 10, r);
    EXPECT_FALSE(bus.ShortOnLineD());
}

// A reader attached directly answers in "Message:" hex text.
struct TextReplies : Replies {
    // Each TextReplies test switches the link to text mode right after the base setup.
    void SetUp() override {
        Replies::SetUp();
        link.setMode(LinkMode::Text);
    }
    // The bytes are copied up to strlen, so the string's terminating zero is not sent.
    void deliver(const char* s, int delay = 0) { wire->deliverAfter(delay, Bytes(s, s + std::strlen(s))); }
};

TEST_F(TextReplies, MessageTextIsDecoded) {
    // One message is split over three deliveries at 0, 30 and 60 ms. The reader must join them.
    // The last piece also carries the "\r\n" and the start of the next message.
    deliver("Message:07FF05");
    deliver("09000A3C00", 30);
    deliver("5A\r\nMessage:02FF05070003FF", 60);
    int code = 0;
    EXPECT_EQ(read(code), Msg({7, 255, 5, 9, 0, 10, 60, 0, 0}));
    EXPECT_EQ(code, 5);
    // The line end before the next message is not taken for its start.
    EXPECT_EQ(read(code), (Bytes{2, 255, 5, 7, 0, 3, 255}));
}

TEST_F(TextReplies, TextWithoutThePrefixIsDropped) {
    deliver("Hello, reader here\n");
    int code = 0;
    EXPECT_TRUE(read(code).empty());
    EXPECT_EQ(code, -1);
    EXPECT_EQ(link.rxCount(), 0u);
}

TEST_F(TextReplies, BadDigitsOrShortTextGiveNothing) {
    const char* cases[] = {
        "Message:07ff0509000A3C005A", // lower case is not what the reader sends
        "Message:07FF0509000A3CZZ5A", // not hex
        "Message:07FF0504000A",       // N below 7
        "Message:07FF05FF000A3C005A", // longer than what came
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        // Each case must give -1 and an empty payload.
        deliver(c);
        int code = 0;
        EXPECT_TRUE(read(code).empty());
        EXPECT_EQ(code, -1);
        // Purging between cases keeps the bytes of one bad case out of the next.
        link.purge();
    }
}

} // namespace
} // namespace vesk
