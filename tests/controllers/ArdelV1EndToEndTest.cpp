/*
 * Runs the v1 controller operations end to end through a Link to a simulated controller behind its
 * USB port, in virtual time. The fixture sets the link to the v1 line settings before each test.
 * The port records every request frame and can inject faults, while the controller object exposes
 * the state that the requests change. Most operations need configuration mode first, which
 * unlock() enters with the simulated controller's password. The super-mode key is supplied as the
 * first line of a file written into a temporary directory, and user answers, passwords and stop
 * requests are scripted in ui.
 */
#include "controllers/ArdelV1BlockStream.h"
#include "controllers/ArdelV1ConfigBlock.h"
#include "controllers/ArdelV1Erase.h"
#include "link/ArdelV1Protocol.h"
#include "sim/ArdelV1UsbPort.h"
#include "sim/SimTransport.h"
#include "support/ScriptedInteraction.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The program's operations against a simulated controller on its USB port, in virtual time.
struct V1EndToEnd : ::testing::Test {
    VirtualClock clock;
    Link link{clock};
    // The controller is shared with the port, so tests can read and change its state directly
    // while requests reach it through the port.
    std::shared_ptr<sim::ArdelV1Controller> controller = std::make_shared<sim::ArdelV1Controller>();
    std::shared_ptr<sim::ArdelV1UsbPort> port = std::make_shared<sim::ArdelV1UsbPort>(controller);
    test::ScriptedInteraction ui;
    QTemporaryDir dir;

    void SetUp() override {
        link.attach(std::make_unique<sim::SimTransport>(port, clock));
        ASSERT_TRUE(link.configure(ArdelV1LineSettings()));
    }
    QString keyFile(const QString& firstLine) {
        const QString path = dir.filePath(QStringLiteral("SuperMode.txt"));
        QFile f(path);
        // WriteOnly truncates, so each call replaces the previous key under the same path.
        f.open(QIODevice::WriteOnly);
        f.write(firstLine.toUtf8() + "\r\n");
        return path;
    }
    // A path in the temporary directory that nothing ever creates.
    QString missingKeyFile() const { return dir.filePath(QStringLiteral("none.txt")); }
    void unlock() {
        QString password = QStringLiteral("tamprel");
        ASSERT_EQ(UnlockV1WithPrompt(link, ui, password), V1UnlockResult::Unlocked);
    }
};

TEST_F(V1EndToEnd, VersionIdentifiesTheController) {
    const auto v = QueryV1Version(link);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text(), QStringLiteral("15.10.2014"));
    EXPECT_EQ(v->capacity, 1000);
    EXPECT_TRUE(v->supported());

    // A reply whose first byte is not the version code counts as no version at all.
    port->faults.versionReplyCode = 9;
    EXPECT_FALSE(QueryV1Version(link));
}

TEST_F(V1EndToEnd, UnlockWithAWrongThenTheRightPassword) {
    QString password = QStringLiteral("spatne");
    ui.passwords.push_back(PasswordReply{QStringLiteral("tamprel"), std::nullopt});
    // The wrong password goes first and the scripted reply supplies the right one; the caller's
    // string is left holding the password that worked.
    EXPECT_EQ(UnlockV1WithPrompt(link, ui, password), V1UnlockResult::Unlocked);
    EXPECT_EQ(password, QStringLiteral("tamprel"));
    ASSERT_EQ(ui.passwordRequests.size(), 1u);
    EXPECT_EQ(ui.passwordRequests[0].title, QStringLiteral("Špatné heslo"));
    EXPECT_EQ(ui.passwordRequests[0].prompt, QStringLiteral("Zadejte správné heslo"));
    // The prompt comes prefilled with the password that failed.
    EXPECT_EQ(ui.passwordRequests[0].password, QStringLiteral("spatne"));
    EXPECT_TRUE(controller->configMode());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(V1EndToEnd, UnlockCancelledOrUnanswered) {
    QString password = QStringLiteral("spatne");
    // With no scripted password reply the prompt counts as cancelled, and the controller stays out
    // of configuration mode.
    EXPECT_EQ(UnlockV1WithPrompt(link, ui, password), V1UnlockResult::Cancelled);
    EXPECT_FALSE(controller->configMode());

    port->faults.silent = true;
    // A controller that never answers gives Failed rather than Cancelled, and one error message is
    // shown.
    EXPECT_EQ(UnlockV1WithPrompt(link, ui, password), V1UnlockResult::Failed);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Chyba")});
}

TEST_F(V1EndToEnd, SuperModeWithTheKeyFile) {
    // Without a key file nothing is sent at all.
    EXPECT_FALSE(TryV1SuperMode(link, missingKeyFile()));
    EXPECT_TRUE(port->frames.empty());

    EXPECT_FALSE(TryV1SuperMode(link, keyFile(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"))));
    EXPECT_FALSE(controller->superMode());

    EXPECT_TRUE(TryV1SuperMode(link, keyFile(controller->maintenanceKeyText())));
    EXPECT_TRUE(controller->superMode());
    // Frames pile up across the calls: the wrong key sent the first frame and the right key the
    // second; its 18 bytes are the code, the 16 key bytes and the check byte.
    ASSERT_EQ(port->frames.size(), 2u);
    EXPECT_EQ(port->frames[1][0], 12);
    EXPECT_EQ(port->frames[1].size(), 18u);

    EXPECT_EQ(EndV1Config(link), V1Status::Done);
    EXPECT_FALSE(controller->superMode());
}

TEST_F(V1EndToEnd, ReadingCardsAndRecords) {
    // While the controller is still locked it refuses the card read, and the user is told to
    // present the master card.
    V1StreamResult cards = ReadV1Cards(link, ui, 1000, 5);
    EXPECT_EQ(cards.end, V1StreamEnd::Refused);
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("Operace není povolena - přiložte master kartu")});

    unlock();
    EXPECT_EQ(ReadV1CardCount(link), 5);
    cards = ReadV1Cards(link, ui, 1000, 5);
    ASSERT_EQ(cards.end, V1StreamEnd::Complete);
    ASSERT_EQ(cards.blocks.size(), 5u);
    EXPECT_EQ(cards.blocks[0][0], 1); // "Master karta"
    EXPECT_EQ(cards.blocks[0][1], 0x0A);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(cards.blocks[2].data() + 16), 9),
              QByteArray("Novak Jan"));
    // The gauge counts bytes, so five cards of 32 bytes end it at 160.
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 5 * 32);

    const V1StreamResult records = ReadV1Records(link, ui);
    ASSERT_EQ(records.end, V1StreamEnd::Complete);
    EXPECT_EQ(records.blocks.size(), 6u); // the empty slot between them is skipped
    EXPECT_EQ(records.blocks[0][0], 4);   // "Start systému"
    EXPECT_EQ(records.blocks[0][1], 0x24);
    EXPECT_EQ(records.blocks[3][0], 14); // "Odchod"
    EXPECT_EQ(records.blocks[4][0], 1);
    // The record read ends with the gauge at 65536, not at six times 32.
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 65536);
}

TEST_F(V1EndToEnd, ABadCheckByteThatPersists) {
    unlock();
    // The read repeats the request after each of the two corrupted replies, so it still completes
    // with all five cards.
    port->faults.badBlockChecks = 2;
    V1StreamResult cards = ReadV1Cards(link, ui, 1000, 5);
    EXPECT_EQ(cards.end, V1StreamEnd::Complete);
    EXPECT_EQ(cards.blocks.size(), 5u);

    // With every reply corrupted, the first request is repeated kMaxV1CheckRetries times
    // unchanged; then the read gives up with no blocks and a checksum message.
    port->faults.badBlockChecks = -1;
    port->frames.clear();
    cards = ReadV1Cards(link, ui, 1000, 5);
    EXPECT_EQ(cards.end, V1StreamEnd::BadCheck);
    EXPECT_TRUE(cards.blocks.empty());
    ASSERT_EQ(static_cast<int>(port->frames.size()), kMaxV1CheckRetries);
    for (const auto& frame : port->frames)
        EXPECT_EQ(frame, (std::vector<uint8_t>{2, 0, 0, 0, 0, 2}));
    EXPECT_TRUE(ui.messageTexts().back().startsWith(QStringLiteral("Chyba kontrolního součtu")));
}

TEST_F(V1EndToEnd, StrayReplyAsksWhetherToGoOn) {
    unlock();
    // One reply that is not the expected block raises the continue question; Yes carries on and no
    // card is lost.
    port->faults.strayBlockReplies = 1;
    ui.answers = {Answer::Yes};
    const V1StreamResult cards = ReadV1Cards(link, ui, 1000, 5);
    EXPECT_EQ(cards.end, V1StreamEnd::Complete);
    EXPECT_EQ(cards.blocks.size(), 5u);
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Chyba při čtení dat. Pokračovat?")});
}

TEST_F(V1EndToEnd, StopEndsAStream) {
    unlock();
    // Stopping after ten progress positions ends the record stream early, and the frame count
    // shows the read did not run on through the record area.
    ui.progress_.stopAfterPositions(10);
    const V1StreamResult records = ReadV1Records(link, ui);
    EXPECT_EQ(records.end, V1StreamEnd::Stopped);
    EXPECT_LE(port->frames.size(), 12u);
}

TEST_F(V1EndToEnd, EraseRecords) {
    EXPECT_EQ(EraseV1Records(link, ui, missingKeyFile()), V1EraseResult::NotStarted);
    EXPECT_TRUE(port->frames.empty());

    // Without super mode the controller refuses.
    const QString wrongKey = keyFile(QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"));
    // A wrong key leaves the controller outside super mode, so the erase itself is refused with a
    // message.
    EXPECT_EQ(EraseV1Records(link, ui, wrongKey), V1EraseResult::Refused);
    EXPECT_EQ(ui.messageTexts().back(), QStringLiteral("Operace není povolena"));

    const QString key = keyFile(controller->maintenanceKeyText());
    // Erasing records needs only the super-mode key; this test never unlocks.
    EXPECT_EQ(EraseV1Records(link, ui, key), V1EraseResult::Done);
    // Erased record memory reads back as all 255.
    EXPECT_TRUE(std::all_of(controller->records.begin(), controller->records.end(),
                            [](uint8_t b) { return b == 255; }));
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 65536);
    EXPECT_GE(ui.progress_.positionsSet, 10); // progress reports on the way
}

TEST_F(V1EndToEnd, EraseRecordsStopped) {
    const QString key = keyFile(controller->maintenanceKeyText());
    ui.progress_.stopAfterPositions(3);
    EXPECT_EQ(EraseV1Records(link, ui, key), V1EraseResult::Stopped);
}

TEST_F(V1EndToEnd, EraseAndWriteCards) {
    unlock();
    const int capacity = QueryV1Version(link)->capacity;
    ASSERT_EQ(EraseV1Cards(link, ui, capacity), V1EraseResult::Done);
    EXPECT_EQ(controller->cardCount(), 0);

    V1Block card{};
    card.fill(255);
    // Each written card has type 2 and the same ID bytes except byte 3, which counts 0, 1, 2; the
    // other bytes stay 255.
    card[0] = 2;
    card[1] = 0x01;
    card[2] = 0x02;
    for (int n = 0; n < 3; ++n) {
        card[3] = static_cast<uint8_t>(n);
        ASSERT_EQ(WriteV1Card(link, card), V1Status::Done);
    }
    const V1StreamResult back = ReadV1Cards(link, ui, capacity, 3);
    ASSERT_EQ(back.blocks.size(), 3u);
    // After the loop card[3] is 2, so the third block read back must equal the last card written.
    EXPECT_EQ(back.blocks[2], card);
}

TEST_F(V1EndToEnd, EraseCardsStoppedOrHanging) {
    unlock();
    ui.progress_.stopAfterPositions(50);
    EXPECT_EQ(EraseV1Cards(link, ui, 1000), V1EraseResult::Stopped);

    // A fresh interaction clears the stop request and the questions from the first half.
    ui = test::ScriptedInteraction{};
    port->faults.cardEraseHangs = true;
    ui.answers = {Answer::Abort};
    const int64_t start = clock.nowMs();
    EXPECT_EQ(EraseV1Cards(link, ui, 1000), V1EraseResult::Aborted);
    // The hanging erase is given up only after at least 2.5 s of virtual time; then the question
    // is asked and Abort ends it.
    EXPECT_GE(clock.nowMs() - start, 2500);
    EXPECT_EQ(ui.questions, QStringList{QStringLiteral("Chyba při přípravě čipu")});
}

TEST_F(V1EndToEnd, ConfigurationBlock) {
    // Locked: the read unlocks with the password itself.
    auto block = ReadV1ConfigBlock(link, ui, QStringLiteral("tamprel"));
    ASSERT_TRUE(block);
    // Offset 16 holds the password and offset 32 the name, each a NUL-terminated string inside the
    // block.
    EXPECT_EQ((*block)[0], 1);
    EXPECT_EQ((*block)[6], 123);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block->data() + 16)), QByteArray("tamprel"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block->data() + 32)), QByteArray("Vchod"));

    (*block)[1] = 45;
    (*block)[32] = 'W';
    // In configuration mode the write goes through without a key file; the gauge ends at 48, the
    // block's length in bytes.
    ASSERT_TRUE(WriteV1ConfigBlock(link, ui, *block, missingKeyFile()));
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 48);
    EXPECT_EQ(controller->config, *block);

    controller->endConfig();
    // Once configuration ends, a wrong password fails the read with a no-rights message, and the
    // write is then refused too.
    EXPECT_FALSE(ReadV1ConfigBlock(link, ui, QStringLiteral("jine")));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Nemáte oprávnění, přiložte master kartu")});
    EXPECT_FALSE(WriteV1ConfigBlock(link, ui, *block, missingKeyFile()));
    EXPECT_EQ(ui.messageTexts().back(), QStringLiteral("Operace není povolena"));
}

TEST_F(V1EndToEnd, ClockLastCardProximityAndCommands) {
    unlock();
    const V1ClockTime set{2025, 1, 31, 23, 59, 50};
    ASSERT_EQ(SetV1Clock(link, set), V1Status::Done);
    // The simulated clock runs on virtual time: 15 s after 23:59:50 on 31 January rolls over to
    // 00:00:05 on 1 February.
    clock.sleepMs(15000);
    const auto now = ReadV1Clock(link);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->toDateTime(), QDateTime(QDate(2025, 2, 1), QTime(0, 0, 5)));

    // Kind 255 is what the controller reports before any card has been presented.
    EXPECT_EQ(ReadV1LastCard(link).kind, 255);
    controller->presentCard(2, QByteArray::fromHex("0102030405F0"));
    const V1LastCard last = ReadV1LastCard(link);
    EXPECT_EQ(last.result, V1LastCard::Result::Ok);
    EXPECT_EQ(last.kind, 2);
    // The six ID bytes land at 0..5, and the byte after them reads 255.
    EXPECT_EQ(last.id[5], 0xF0);
    EXPECT_EQ(last.id[6], 0xFF);

    ASSERT_EQ(SetV1Proximity(link, 40, 30, 10, 25), V1Status::Done);
    // The first and last arguments land in configuration bytes 2 and 5; the first is also the
    // scale that a sample reports.
    EXPECT_EQ(controller->config[2], 40);
    EXPECT_EQ(controller->config[5], 25);
    const auto sample = ReadV1Proximity(link);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->scale, 40);
    EXPECT_LE(sample->value, 40);

    EXPECT_EQ(ShowV1Text(link, QStringLiteral("F 1.2.2025 0:00")), V1Status::Done);
    // The text is padded with spaces to 16 characters.
    EXPECT_EQ(controller->displayText, QStringLiteral("F 1.2.2025 0:00 "));
    EXPECT_TRUE(OpenV1Door(link));
    // The door opening is counted only after a little virtual time has passed.
    clock.sleepMs(5);
    EXPECT_EQ(controller->doorOpenings, 1);

    EXPECT_EQ(RestartV1(link), V1Status::Done);
    EXPECT_FALSE(controller->configMode());
    clock.sleepMs(200); // the controller starts again (its bootloader listens first)
    // After the restart the controller is locked again, so a clock write is refused.
    EXPECT_EQ(SetV1Clock(link, set), V1Status::Refused);
}

} // namespace
} // namespace vesk
