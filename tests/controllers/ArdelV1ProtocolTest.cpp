/*
 * Checks the v1 request frames byte for byte, and how each operation reads its replies, against a
 * scripted transport in virtual time. The fixture attaches a transport whose onWrite hook decides,
 * for each request, which bytes come back and after how many milliseconds. wire->written records
 * every frame sent and wire->purges counts purges of the receive queue. Every frame, and every
 * reply that is checked, ends with a check byte: the low eight bits of the sum of all the bytes
 * before it. The tests cover version, clock and last-card parsing, the timing budgets for replies,
 * the 32-byte block stream with its retries and endings, both erases and the configuration block
 * read.
 */
#include "link/ArdelV1Protocol.h"
#include "controllers/ArdelV1BlockStream.h"
#include "controllers/ArdelV1ConfigBlock.h"
#include "controllers/ArdelV1Erase.h"
#include "support/ScriptedInteraction.h"
#include "support/ScriptedTransport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace vesk {
namespace {

using test::Bytes;

struct ProtocolFixture : ::testing::Test {
    VirtualClock clock;
    Link link{clock};
    test::ScriptedTransport* wire = nullptr;
    test::ScriptedInteraction ui;

    void SetUp() override {
        auto t = std::make_unique<test::ScriptedTransport>(clock);
        wire = t.get();
        link.attach(std::move(t));
    }
    // The controller answers every request with these bytes after delayMs.
    void answerWith(Bytes reply, int delayMs = 1) {
        // Replaces any earlier hook, so every request gets the same reply whatever its bytes.
        wire->onWrite = [this, reply, delayMs](const Bytes&) { wire->deliverAfter(delayMs, reply); };
    }
};

TEST_F(ProtocolFixture, RequestFramesByteForByte) {
    V1Block card{};
    const Bytes cardBytes = {1,   0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 255, 255, 255, 255, 255,
                             255, 255,  255,  255,  255,  'S',  'p', 'r', 'a', 'v', 'c',
                             'e', 255,  255,  255,  255,  255,  255, 255, 255, 255};
    std::copy(cardBytes.begin(), cardBytes.end(), card.begin());
    // The card frame is code 3, then the 32 card bytes, then the check byte 161.
    Bytes cardFrame{3};
    cardFrame.insert(cardFrame.end(), cardBytes.begin(), cardBytes.end());
    cardFrame.push_back(161);
    // The key bytes run from 1 to 16, so the super-mode frame carries them in that order and its
    // check byte is 12 + 136 = 148.
    MaintenanceKey key{};
    for (int k = 0; k < 16; ++k)
        key[static_cast<size_t>(k)] = static_cast<uint8_t>(k + 1);
    const uint8_t piece[8] = {0, 2, 0, 0, 0, 0, 0, 0};

    // Each case names an operation, calls it once and gives the exact frame it must send. A
    // password is padded with zeros to 16 bytes and display text with spaces to 16, and a
    // configuration read puts only its offset in the frame.
    const struct {
        const char* name;
        std::function<void(Link&)> call;
        Bytes frame;
    } cases[] = {
        {"version", [](Link& l) { QueryV1Version(l); }, {8, 8}},
        {"read clock", [](Link& l) { ReadV1Clock(l); }, {7, 7}},
        {"set clock",
         [](Link& l) {
             // The clock goes out in BCD as seconds, minutes, hours, day, month and two-digit
             // year: 05, 30, 08, 17, 05, 24 for 17 May 2024 8:30:05. The code 6 plus those bytes
             // is 131, which gives the check byte 0x83.
             SetV1Clock(l, V1ClockTime{2024, 5, 17, 8, 30, 5});
         },
         {6, 0x05, 0x30, 0x08, 0x17, 0x05, 0x24, 0x83}},
        {"card count", [](Link& l) { ReadV1CardCount(l); }, {22, 22}},
        {"last card", [](Link& l) { ReadV1LastCard(l); }, {9, 9}},
        {"end configuration", [](Link& l) { EndV1Config(l); }, {10, 0, 10}},
        {"super mode",
         [&](Link& l) { EnterV1SuperMode(l, key); },
         {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 148}},
        {"unlock",
         [](Link& l) { UnlockV1(l, QStringLiteral("tamprel")); },
         {21, 't', 'a', 'm', 'p', 'r', 'e', 'l', 0, 0, 0, 0, 0, 0, 0, 0, 0, 10}},
        {"read configuration", [](Link& l) { ReadV1ConfigPiece(l, 24, 100); }, {19, 24, 43}},
        {"write configuration",
         [&](Link& l) { WriteV1ConfigPiece(l, 8, std::span<const uint8_t, 8>(piece)); },
         {20, 8, 0, 2, 0, 0, 0, 0, 0, 0, 30}},
        {"write card", [&](Link& l) { WriteV1Card(l, card); }, cardFrame},
        {"proximity settings", [](Link& l) { SetV1Proximity(l, 20, 15, 5, 30); }, {16, 20, 15, 5, 30, 86}},
        {"proximity sample", [](Link& l) { ReadV1Proximity(l); }, {17, 17}},
        {"restart", [](Link& l) { RestartV1(l); }, {23, 23}},
        {"display text",
         [](Link& l) { ShowV1Text(l, QStringLiteral("F 1.2.24 9:05")); },
         {24, 'F', ' ', '1', '.', '2', '.', '2', '4', ' ', '9', ':', '0', '5', ' ', ' ', ' ', 251}},
        {"open door", [](Link& l) { OpenV1Door(l); }, {25, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wire->written.clear();
        const int purges = wire->purges;
        c.call(link);
        // Each operation sends exactly one frame and purges the receive queue first, so a stale
        // reply cannot be taken as its answer.
        ASSERT_EQ(wire->written.size(), 1u);
        EXPECT_EQ(wire->written[0], c.frame);
        EXPECT_GT(wire->purges, purges) << "purged before the request";
    }
}

TEST_F(ProtocolFixture, VersionReply) {
    // Day 13, month 8 and year 12 give 13.8.2012; the capacity is little-endian, 0xAC + 0x0D × 256
    // = 3500.
    answerWith({8, 13, 8, 12, 0xAC, 0x0D, 0});
    const auto v = QueryV1Version(link);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text(), QStringLiteral("13.8.2012"));
    EXPECT_EQ(v->capacity, 3500);
    EXPECT_TRUE(v->supported());

    // A date one day earlier is still returned, but it is not supported.
    answerWith({8, 12, 8, 12, 0xAC, 0x0D, 0});
    EXPECT_FALSE(QueryV1Version(link)->supported());

    // Another first byte, a short reply and silence all mean no version (and no capacity).
    for (const Bytes& reply : {Bytes{9, 13, 8, 12, 0xAC, 0x0D, 0}, Bytes{8, 13, 8}, Bytes{}}) {
        answerWith(reply);
        EXPECT_FALSE(QueryV1Version(link));
    }
}

TEST_F(ProtocolFixture, ClockReplies) {
    // Seconds 0x85: bit 7 is not part of the time.
    answerWith({7, 0x85, 0x30, 0x08, 0x17, 0x05, 0x24, 0x04});
    const auto t = ReadV1Clock(link);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->toDateTime(), QDateTime(QDate(2024, 5, 17), QTime(8, 30, 5)));

    // Each reply is rejected: one has a wrong check byte, one a seconds digit above 9, one month
    // 13 with a correct check byte, and one is cut short.
    const struct {
        const char* name;
        Bytes reply;
    } bad[] = {
        {"check byte", {7, 0x85, 0x30, 0x08, 0x17, 0x05, 0x24, 0x05}},
        {"not BCD", {7, 0x0A, 0x30, 0x08, 0x17, 0x05, 0x24, 0x89}},
        {"month 13", {7, 0x05, 0x30, 0x08, 0x17, 0x13, 0x24, 0x92}},
        {"short", {7, 0x05, 0x30}},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        answerWith(c.reply);
        EXPECT_FALSE(ReadV1Clock(link));
    }
}

TEST_F(ProtocolFixture, LastCardReplies) {
    // The check byte is computed over the whole reply, code included, and then appended.
    Bytes ok{9, 0, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    uint8_t s = 0;
    for (uint8_t b : ok)
        s = static_cast<uint8_t>(s + b);
    ok.push_back(s);
    answerWith(ok);
    V1LastCard card = ReadV1LastCard(link);
    EXPECT_EQ(card.result, V1LastCard::Result::Ok);
    EXPECT_EQ(card.kind, 0);
    EXPECT_EQ(card.id[4], 0x4E);

    Bytes corrupted = ok;
    corrupted.back() ^= 1;
    // A corrupted check byte, the refusal code 13, any other code and silence each map to their
    // own result.
    const std::pair<Bytes, V1LastCard::Result> cases[] = {
        {corrupted, V1LastCard::Result::BadCheck},
        {{13, 13}, V1LastCard::Result::Refused},
        {{5, 5}, V1LastCard::Result::Other},
        {{}, V1LastCard::Result::NoReply},
    };
    for (const auto& [reply, result] : cases) {
        answerWith(reply);
        EXPECT_EQ(ReadV1LastCard(link).result, result);
    }
}

// The unlock reads its reply 200 ms after sending, within 50 ms; super mode 20 ms after, within 50.
TEST_F(ProtocolFixture, StatusRepliesAreTakenWithinTheirBudgets) {
    MaintenanceKey key{};
    const struct {
        const char* name;
        std::function<bool(Link&)> call;
        int delayMs;
        bool taken;
    } cases[] = {
        {"unlock, early reply waits in the queue", [](Link& l) { return UnlockV1(l, {}) == V1Status::Done; },
         5, true},
        {"unlock, within the budget", [](Link& l) { return UnlockV1(l, {}) == V1Status::Done; }, 245, true},
        {"unlock, too late", [](Link& l) { return UnlockV1(l, {}) == V1Status::Done; }, 260, false},
        {"super mode, within", [&](Link& l) { return EnterV1SuperMode(l, key); }, 65, true},
        {"super mode, too late", [&](Link& l) { return EnterV1SuperMode(l, key); }, 80, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.sleepMs(1000); // let the late reply of the case before arrive, then drop it
        link.purge();
        // The reply arrives delayMs after the request. An early reply at 5 ms waits in the queue,
        // 245 ms is within 200 + 50 and 260 is not; for super mode, 65 is within 20 + 50 and 80 is
        // not.
        answerWith({5, 5}, c.delayMs);
        EXPECT_EQ(c.call(link), c.taken);
    }
}

// Builds a block reply: code and type, 31 filler bytes of 0x11 to make 33 bytes, then the check
// byte, which is one too high when goodCheck is false.
Bytes blockReply(uint8_t code, uint8_t type, bool goodCheck = true) {
    Bytes r{code, type};
    r.resize(33, 0x11);
    uint8_t s = 0;
    for (uint8_t b : r)
        s = static_cast<uint8_t>(s + b);
    r.push_back(goodCheck ? s : static_cast<uint8_t>(s + 1));
    return r;
}

// Reads the request's offset from bytes 1 to 4, least significant byte first.
uint32_t offsetOf(const Bytes& frame) {
    return frame[1] | frame[2] << 8 | frame[3] << 16 | frame[4] << 24;
}

TEST_F(ProtocolFixture, BadCheckByteRepeatsTheSameOffset) {
    // Card 0, then a corrupted reply for card 1, then card 1 again, then the end of the table.
    std::deque<Bytes> replies{blockReply(2, 0), blockReply(2, 1, false), blockReply(2, 1),
                              blockReply(2, 255)};
    // Each request takes the next reply in order.
    wire->onWrite = [&](const Bytes&) {
        wire->deliverAfter(3, replies.front());
        replies.pop_front();
    };
    const V1StreamResult r = ReadV1Cards(link, ui, 100, 2);
    EXPECT_EQ(r.end, V1StreamEnd::Complete);
    ASSERT_EQ(r.blocks.size(), 2u);
    EXPECT_EQ(r.blocks[1][0], 1);
    ASSERT_EQ(wire->written.size(), 4u);
    // The corrupted reply at offset 32 makes the same offset go out again; offsets step by the
    // 32-byte block size, and the type-255 block at 64 ends the table.
    const uint32_t offsets[] = {0, 32, 32, 64};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(offsetOf(wire->written[k]), offsets[k]) << k;
    EXPECT_EQ(wire->written[0], (Bytes{2, 0, 0, 0, 0, 2}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ProtocolFixture, PersistentBadCheckByteEndsWithAMessage) {
    wire->onWrite = [&](const Bytes&) { wire->deliverAfter(3, blockReply(1, 0, false)); };
    const V1StreamResult r = ReadV1Records(link, ui);
    EXPECT_EQ(r.end, V1StreamEnd::BadCheck);
    // The record stream uses the same retry limit: every reply is bad, so it sends exactly
    // kMaxV1CheckRetries requests.
    EXPECT_EQ(static_cast<int>(wire->written.size()), kMaxV1CheckRetries);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Chyba kontrolního součtu")));
}

TEST_F(ProtocolFixture, StreamEndings) {
    // The refusal code ends the stream with a message and asks nothing; a stray reply or silence
    // asks whether to go on, and No ends it as Declined.
    const struct {
        const char* name;
        Bytes reply;
        Answer answer;
        V1StreamEnd end;
        const char* message;
    } cases[] = {
        {"refused",
         {13, 13},
         Answer::Yes,
         V1StreamEnd::Refused,
         "Operace není povolena - přiložte master kartu"},
        {"stray byte, user ends", {0x42, 0}, Answer::No, V1StreamEnd::Declined, nullptr},
        {"silence, user ends", {}, Answer::No, V1StreamEnd::Declined, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh interaction, so the messages and questions of the previous case
        // do not count.
        ui = test::ScriptedInteraction{};
        ui.answers = {c.answer};
        answerWith(c.reply);
        const V1StreamResult r = ReadV1Cards(link, ui, 100, 0);
        EXPECT_EQ(r.end, c.end);
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(c.message));
        } else {
            EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Chyba při čtení dat. Pokračovat?")});
        }
    }
}

TEST_F(ProtocolFixture, FullCardTableEndsAtTheCapacity) {
    // Every reply is a card, so only the capacity of 3 stops the read, after three requests.
    answerWith(blockReply(2, 0));
    const V1StreamResult r = ReadV1Cards(link, ui, 3, 3);
    EXPECT_EQ(r.end, V1StreamEnd::Complete);
    EXPECT_EQ(r.blocks.size(), 3u);
    EXPECT_EQ(wire->written.size(), 3u);
}

TEST_F(ProtocolFixture, LinkErrorEndsTheStream) {
    wire->failWith(FtStatus::IoError);
    const V1StreamResult r = ReadV1Records(link, ui);
    EXPECT_EQ(r.end, V1StreamEnd::LinkFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The failed write's status is shown in one message of this form.
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Chyba FTDI:FT_Write  - General IO error..."));
}

TEST_F(ProtocolFixture, CardEraseTimeOutAsksAbortRetryIgnore) {
    const int capacity = 40; // 100 ms
    ui.answers = {Answer::Retry, Answer::Ignore};
    // The first time-out asks the question; Retry sends the erase request again and waits again,
    // and the second time-out is answered Ignore. The frame {4, 170, 85} has the check byte 259 −
    // 256 = 3, and the gauge runs to 100 while waiting.
    EXPECT_EQ(EraseV1Cards(link, ui, capacity), V1EraseResult::Ignored);
    ASSERT_EQ(wire->written.size(), 2u);
    EXPECT_EQ(wire->written[0], (Bytes{4, 170, 85, 3}));
    EXPECT_EQ(ui.questions, (QStringList{QStringLiteral("Chyba při přípravě čipu"),
                                         QStringLiteral("Chyba při přípravě čipu")}));
    EXPECT_EQ(ui.progress_.maximum(Gauge::Main), 100);
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 100);

    const std::pair<Bytes, V1EraseResult> outcomes[] = {{{5, 5}, V1EraseResult::Done},
                                                        {{13, 13}, V1EraseResult::Refused}};
    for (const auto& [reply, result] : outcomes) {
        // A reply 60 ms after the request still falls inside the wait; code 5 gives Done and code
        // 13 gives Refused.
        answerWith(reply, 60);
        EXPECT_EQ(EraseV1Cards(link, ui, capacity), result);
    }
}

TEST_F(ProtocolFixture, CardEraseOnAFailedLinkAsksAtOnce) {
    wire->failWith(FtStatus::IoError);
    ui.answers = {Answer::Abort};
    // A poll loop that never ends would stop here instead of hanging the test.
    ui.progress_.stopAfterPositions(1000);
    EXPECT_EQ(EraseV1Cards(link, ui, 40), V1EraseResult::Aborted);
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Chyba při přípravě čipu")});
}

TEST_F(ProtocolFixture, RecordEraseFollowsProgressUntilDone) {
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("SuperMode.txt"));
    // Without the key file no request goes out.
    EXPECT_EQ(EraseV1Records(link, ui, keyPath), V1EraseResult::NotStarted);
    EXPECT_TRUE(wire->written.empty());

    QFile f(keyPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n");
    f.close();
    // The super-mode request (code 12) is refused, yet the erase request still goes out. It is
    // answered with two progress replies carrying 0x4000 and 0x8000 little-endian, then with code
    // 5 after 300 ms.
    wire->onWrite = [&](const Bytes& frame) {
        if (frame[0] == 12) {
            wire->deliverAfter(1, {13, 13});
            return;
        }
        wire->deliverAfter(100, {14, 14, 0x00, 0x40});
        wire->deliverAfter(200, {14, 14, 0x00, 0x80});
        wire->deliverAfter(300, {5, 5});
    };
    EXPECT_EQ(EraseV1Records(link, ui, keyPath), V1EraseResult::Done);
    ASSERT_EQ(wire->written.size(), 2u);
    // The erase frame {14, 170, 85} has the check byte 269 − 256 = 13.
    EXPECT_EQ(wire->written[1], (Bytes{14, 170, 85, 13}));
    EXPECT_EQ(ui.progress_.captions.back(), QStringLiteral("Smazání záznamů"));
    EXPECT_EQ(ui.progress_.positionsSet, 4); // 0, 0x4000, 0x8000, done

    wire->onWrite = nullptr;
    // With no reply at all the erase ends as NoAnswer and shows the no-answer message.
    EXPECT_EQ(EraseV1Records(link, ui, keyPath), V1EraseResult::NoAnswer);
    EXPECT_EQ(ui.messageTexts().back(), QStringLiteral("Zařízení neodpovídá"));
}

TEST_F(ProtocolFixture, ConfigurationReadUnlocksOnceWithThePassword) {
    // The first reply refuses the read at offset 0 and the second answers the unlock; after that,
    // each read of offset o returns the eight bytes o..o+7 with their check byte.
    std::deque<Bytes> replies{{13, 13}, {21, 0}};
    wire->onWrite = [&](const Bytes& frame) {
        if (!replies.empty()) {
            wire->deliverAfter(1, replies.front());
            replies.pop_front();
            return;
        }
        Bytes r{19};
        for (int k = 0; k < 8; ++k)
            r.push_back(static_cast<uint8_t>(frame[1] + k));
        uint8_t s = 0;
        for (uint8_t b : r)
            s = static_cast<uint8_t>(s + b);
        r.push_back(s);
        wire->deliverAfter(1, r);
    };
    // The unlock answers 21 (not 5): no rights.
    EXPECT_FALSE(ReadV1ConfigBlock(link, ui, QStringLiteral("heslo")));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Nemáte oprávnění, přiložte master kartu")});

    // This time the unlock answers 5, so the read at 0 is repeated and the block fills up with
    // byte k holding k.
    replies = {{13, 13}, {5, 5}};
    wire->written.clear();
    const auto block = ReadV1ConfigBlock(link, ui, QStringLiteral("heslo"));
    ASSERT_TRUE(block);
    for (size_t k = 0; k < block->size(); ++k)
        ASSERT_EQ((*block)[k], k) << k;
    ASSERT_EQ(wire->written.size(), 8u); // 19@0, 21, 19@0, 19@8..40
    // The second frame is the single unlock, sent with the password given to the read.
    EXPECT_EQ(wire->written[1][0], 21);
}

} // namespace
} // namespace vesk
