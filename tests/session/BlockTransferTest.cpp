/*
 * Exercises the block transfer routines against a scripted unit on a test bus, checking both the
 * frames sent and what ends up in the caller's buffer or the unit's memory. Each test calls one
 * routine through ctx.bus, then reads the sent frames back with sentWithCommand, whose second
 * argument matches message byte 5. Expected frames are built with Msg, which supplies the final
 * check byte itself. In the frames shown, byte 3 is the whole message length and the address
 * follows from byte 6, low byte first. Several tests wrap peer->onMessage, keeping the previous
 * handler as inner, to drop or delay chosen requests.
 */
#include "support/ShellPeer.h"

#include "session/BlockTransfer.h"
#include "cipher/Cipher.h"
#include "cipher/DefaultCodeTable.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vesk {
namespace {

using test::AnswerMsg;
using test::Bytes;
using test::Msg;

// Fills EEPROM with 0x40, 0x41, … and flash with 1, 2, … (wrapping at 256), so each byte read back
// shows which address it came from.
struct BlockTransfer : test::ShellFixture {
    test::ScriptedUnit unit;
    void SetUp() override {
        ShellFixture::SetUp();
        attach(unit);
        ui.progress().show();
        std::iota(unit.eeprom.begin(), unit.eeprom.end(), uint8_t{0x40});
        std::iota(unit.flash.begin(), unit.flash.end(), uint8_t{1});
    }
};

TEST_F(BlockTransfer, EepromReadOfNineBytesAsksEightThenOne) {
    std::array<uint8_t, 9> out{};
    // Nine bytes in blocks of eight make one full block at address 0, then a single byte at
    // address 8. The return value is the count of bytes read.
    EXPECT_EQ(ReadEepromBlocks(ctx.bus, 5, 0, out, 8), 9);
    const auto reads = sentWithCommand(1, 4);
    ASSERT_EQ(reads.size(), 2u);
    // The two requests differ only in byte 6 (address 0, then 8) and byte 8 (count 8, then 1).
    EXPECT_EQ(reads[0], Msg({1, 5, 255, 10, 0, 4, 0, 0, 8, 0}));
    EXPECT_EQ(reads[1], Msg({1, 5, 255, 10, 0, 4, 8, 0, 1, 0}));
    EXPECT_EQ(sent().front(), Msg({1, 5, 255, 9, 0, 1, 0x55, 0xAA, 0})); // configuration mode first
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0x40 + i);
    // The main gauge spans the nine bytes and ends full.
    EXPECT_EQ(ui.progress_.maximum(Gauge::Main), 9);
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 9);
}

TEST_F(BlockTransfer, EepromReadNeedsConfigurationModeAndStopsAtASilentBlock) {
    std::array<uint8_t, 16> out{};
    unit.dropAnswers = 5; // EnterConfig sends five times
    // Configuration mode is never confirmed, so no block is asked for and nothing is counted.
    EXPECT_EQ(ReadEepromBlocks(ctx.bus, 5, 0, out, 8), 0);
    EXPECT_TRUE(sentWithCommand(1, 4).empty());

    unit.dropAnswers = 0;
    unit.onShort = nullptr;
    // The second block's five sends all go unanswered.
    int reads = 0;
    // Passes the first command-4 request through and swallows every later one.
    peer->onMessage = [&, inner = peer->onMessage](const Bytes& m) {
        if (m[5] == 4 && ++reads > 1)
            return;
        inner(m);
    };
    EXPECT_EQ(ReadEepromBlocks(ctx.bus, 5, 0, out, 8), 8);
    // One answered read plus five unanswered sends of the second block. The routine stops there
    // and reports only the first block's eight bytes.
    EXPECT_EQ(reads, 6);
}

TEST_F(BlockTransfer, EepromReadTakesNoStaleAnswerForTheNextBlock) {
    // The first block's answer comes after the wait has given up; the second send is answered at
    // once, and the late answer must not be taken for the second block.
    unit.lateMs = 230;
    std::array<uint8_t, 16> out{};
    int reads = 0;
    // Only the first command-4 request gets the delayed answer; later requests are answered at
    // once.
    peer->onMessage = [&, inner = peer->onMessage](const Bytes& m) {
        if (m[5] == 4 && ++reads == 1)
            unit.lateAnswers = 1;
        inner(m);
    };
    // All sixteen bytes must match addresses 0 to 15. That shows the late answer carrying address
    // 0's data was not stored as block two.
    EXPECT_EQ(ReadEepromBlocks(ctx.bus, 5, 0, out, 8), 16);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0x40 + i) << i;
}

TEST_F(BlockTransfer, EepromWriteAtAddressZeroMovesTheLaterBlocksToTheNewId) {
    // data[0] is the ID byte. Writing it at address 0 moves the unit from ID 5 to 7, so blocks two
    // and three must be sent to 7 (byte 1).
    Bytes data(96);
    std::iota(data.begin(), data.end(), uint8_t{0});
    data[0] = 7;
    EXPECT_EQ(WriteEepromBlocks(ctx.bus, 5, 0, data, 32), 96);
    const auto writes = sentWithCommand(1, 3);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0][1], 5);
    EXPECT_EQ(writes[1][1], 7);
    EXPECT_EQ(writes[2][1], 7);
    EXPECT_EQ(writes[1][3], 42); // N = block + 10
    EXPECT_EQ(writes[1][6], 32); // address 32
    EXPECT_EQ(unit.id, 7);
    // The unit's EEPROM holds all 96 bytes, the new ID byte included.
    EXPECT_EQ(Bytes(unit.eeprom.begin(), unit.eeprom.begin() + 96), data);
}

TEST_F(BlockTransfer, EepromWritePadsTheLastBlockAndCountsWhatWasConfirmed) {
    const Bytes data{5, 1, 2, 3, 4, 5, 6, 7, 8}; // byte 0 keeps the ID
    EXPECT_EQ(WriteEepromBlocks(ctx.bus, 5, 0, data, 8), 9);
    const auto writes = sentWithCommand(1, 3);
    ASSERT_EQ(writes.size(), 2u);
    // The second block carries the ninth byte at address 8 with count 1, then seven zeros that pad
    // it to the block of eight: 9 header bytes + 8 + check = 18.
    EXPECT_EQ(writes[1], Msg({1, 5, 255, 18, 0, 3, 8, 0, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0}));

    // The second block is never confirmed.
    int writesSeen = 0;
    peer->onMessage = [&, inner = peer->onMessage](const Bytes& m) {
        if (m[5] == 3 && ++writesSeen > 1)
            return;
        inner(m);
    };
    // Only the confirmed first block counts: 8, not 9.
    EXPECT_EQ(WriteEepromBlocks(ctx.bus, 5, 0, data, 8), 8);
}

TEST_F(BlockTransfer, FlashReadAsksFullBlocksNumberedBySequence) {
    std::array<uint8_t, 20> out{};
    // 20 bytes in blocks of 8 take three requests, each for a full 8 bytes, although the last
    // block supplies only 4 bytes to the buffer.
    EXPECT_TRUE(ReadFlashBlocks(ctx.bus, 255, 5, out, 8, 0x100));
    const auto reads = sentWithCommand(1, 15);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0], Msg({1, 5, 255, 10, 0, 15, 0x00, 0x01, 8, 0}));
    // Byte 4 is the request's sequence number (2 for the third). The address is 0x100 + 2 * 8 =
    // 0x110, sent as 0x10, 0x01.
    EXPECT_EQ(reads[2], Msg({1, 5, 255, 10, 2, 15, 0x10, 0x01, 8, 0}));
    // flash[k] holds (1 + k) mod 256, so address 0x100 + i reads back as uint8(0x101 + i).
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], static_cast<uint8_t>(0x101 + i));
}

TEST_F(BlockTransfer, StopDuringAFlashReadKeepsTheBlocksRead) {
    std::array<uint8_t, 64> out{};
    out.fill(0xEE);
    // A stop is reported once the gauge has taken two positions, that is, after two 16-byte
    // blocks; the routine then returns false.
    ui.progress_.stopAfterPositions(2);
    EXPECT_FALSE(ReadFlashBlocks(ctx.bus, 255, 5, out, 16, 0));
    EXPECT_EQ(sentWithCommand(1, 15).size(), 2u);
    // The two blocks read before the stop are kept: 32 bytes from address 0.
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(out[i], static_cast<uint8_t>(1 + i)) << i;
    for (size_t i = 32; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0) << i; // what was never read is not left as it was
}

TEST_F(BlockTransfer, FlashReadOfASilentUnitLeavesTheBufferAlone) {
    std::array<uint8_t, 16> out{};
    out.fill(0xEE);
    // Every request goes unanswered. The first block is sent five times, and the routine gives up
    // without touching the buffer.
    unit.dropAnswers = 1000;
    EXPECT_FALSE(ReadFlashBlocks(ctx.bus, 255, 5, out, 8, 0));
    EXPECT_EQ(sentWithCommand(1, 15).size(), 5u);
    EXPECT_EQ(out[0], 0xEE);
}

TEST_F(BlockTransfer, FlashWriteCountsAndMovesTheGaugeFromTheOffset) {
    Bytes data(40, 0xAB);
    // Writes 40 bytes at 0x20 in blocks of 32 with command 14. The gauge gets a maximum of 200 and
    // starts at offset 100.
    EXPECT_EQ(WriteFlashBlocks(ctx.bus, 5, data, 0x20, 14, 32, 200, 100), 40);
    const auto writes = sentWithCommand(1, 14);
    ASSERT_EQ(writes.size(), 2u);
    // The last block is not padded: its 8 remaining bytes give a length of 18, at address 0x20 +
    // 32 = 0x40.
    EXPECT_EQ(writes[1][3], 8 + 10);
    EXPECT_EQ(writes[1][6], 0x40);
    EXPECT_EQ(ui.progress_.maximum(Gauge::Main), 200);
    // Offset 100 + 40 bytes written = 140.
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 140);
    // An answer code the unit does not use: nothing is confirmed.
    EXPECT_EQ(WriteFlashBlocks(ctx.bus, 5, data, 0, 7, 32, 40, 0), 0);
}

TEST_F(BlockTransfer, PagedWriteCommitsEachPageAfterItsLastPiece) {
    Bytes data(2048);
    std::iota(data.begin(), data.end(), uint8_t{0});
    // 2048 bytes from 0x1000 go out as 32-byte pieces. Each 0x400-byte page is committed once,
    // giving commits at 0x1000 and 0x1400.
    EXPECT_EQ(WriteFlashPaged(ctx.bus, 5, 5, 0x1000, data), 2048);
    EXPECT_EQ(unit.commits, (std::vector<uint32_t>{0x1000, 0x1400}));
    // Commit messages follow the pieces at 0x13E0 and 0x17E0.
    const auto& all = sent();
    std::vector<uint32_t> before;
    // A commit is a command-26 message with a zero count at byte 10. The message sent just before
    // it holds the address of that page's last piece.
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i][5] == 26 && all[i][10] == 0)
            before.push_back(static_cast<uint32_t>(all[i - 1][6] | all[i - 1][7] << 8));
    // 0x13E0 = 0x1000 + 0x400 - 32, the last piece of the first page; 0x17E0 is the same for the
    // second page.
    EXPECT_EQ(before, (std::vector<uint32_t>{0x13E0, 0x17E0}));
    EXPECT_EQ(sentWithCommand(1, 26)[0], Msg([&] {
                  // The first piece has the 4-byte address 0x1000 in bytes 6 to 9, count 32 at
                  // byte 10, the 32 data bytes and the check: 11 + 32 + 1 = 44.
                  Bytes m{1, 5, 255, 44, 0, 26, 0x00, 0x10, 0, 0, 32};
                  m.insert(m.end(), data.begin(), data.begin() + 32);
                  m.push_back(0);
                  return m;
              }()));
    EXPECT_EQ(Bytes(unit.memory.begin() + 0x1000, unit.memory.begin() + 0x1800), data);
}

TEST_F(BlockTransfer, PagedWriteCommitsTheLastPartialPageAndCountsNoUncommittedPage) {
    Bytes data(1100, 0x5A);
    // 1100 bytes fill one full page and put 76 bytes into the second page, which is still
    // committed at 0x400.
    EXPECT_EQ(WriteFlashPaged(ctx.bus, 5, 5, 0, data), 1100);
    EXPECT_EQ(unit.commits, (std::vector<uint32_t>{0, 0x400}));
    // The last frame is the commit, so the final piece is second to last. 76 = 2 * 32 + 12, so
    // that piece's 12 bytes are padded to 32.
    const auto pieces = sentWithCommand(1, 26);
    EXPECT_EQ(pieces[pieces.size() - 2][3], 44); // the last piece is padded to 32 bytes

    unit.commits.clear();
    int commits = 0;
    peer->onMessage = [&, inner = peer->onMessage](const Bytes& m) {
        // Only the second commit fails, so the partial page is not counted: the result is 1024,
        // not 1100.
        unit.commitFails = m[5] == 26 && m[10] == 0 && ++commits == 2;
        inner(m);
    };
    EXPECT_EQ(WriteFlashPaged(ctx.bus, 5, 5, 0, data), 1024);
}

TEST_F(BlockTransfer, Memory32ModeTwoDeciphersAndChecksTheCheckBlock) {
    // The answer holds 16 data bytes and an 8-byte check block whose first byte is the sum of the
    // other seven (28). All of it is enciphered with 3 * 24 = 72 steps, so mode 2 has to decipher
    // it and check it.
    const CodeTable& table = builtInDefaultCodeTable();
    const LoginKey key{1, 2, 3, 4, 5, 6, 7, 8};
    Bytes plain(16);
    std::iota(plain.begin(), plain.end(), uint8_t{0x30});
    Bytes check{0, 1, 2, 3, 4, 5, 6, 7};
    check[0] = static_cast<uint8_t>(1 + 2 + 3 + 4 + 5 + 6 + 7);
    Bytes answered = plain;
    answered.insert(answered.end(), check.begin(), check.end());
    EncipherBlock(table, key, answered, 3 * static_cast<int>(answered.size()));
    bool badCheck = false;
    peer->onMessage = [&](const Bytes& m) {
        if (m[5] == 27) {
            // The answer echoes the request's four address bytes and the length 24 before the
            // enciphered bytes.
            Bytes data{m[6], m[7], m[8], m[9], static_cast<uint8_t>(answered.size())};
            data.insert(data.end(), answered.begin(), answered.end());
            // Flipping bits in the last enciphered byte spoils the check block.
            if (badCheck)
                data.back() ^= 0x55;
            peer->unitSends(AnswerMsg(5, 27, data));
        }
    };
    std::array<uint8_t, 16> out{};
    // Only the 16 plain bytes reach the buffer; the check block does not.
    EXPECT_EQ(ReadMemory32(ctx.bus, 5, 0x2000, out, 2, 16, {&table, key}, false), 16);
    EXPECT_EQ(Bytes(out.begin(), out.end()), plain);
    // The request asks for 16 bytes at the 4-byte address 0x2000.
    EXPECT_EQ(sentWithCommand(1, 27)[0], Msg({1, 5, 255, 12, 0, 27, 0x00, 0x20, 0, 0, 16, 0}));

    badCheck = true;
    out.fill(0);
    // A failed check counts as 0 bytes read.
    EXPECT_EQ(ReadMemory32(ctx.bus, 5, 0x2000, out, 2, 16, {&table, key}, false), 0);
}

TEST_F(BlockTransfer, Memory32GivesUpAfterFiveSilentRequestsInARow) {
    std::array<uint8_t, 64> out{};
    unit.dropAnswers = 1000;
    // The first request is sent five times without an answer, so nothing is read.
    EXPECT_EQ(ReadMemory32(ctx.bus, 5, 0, out, 0, 32, {}, false), 0);
    EXPECT_EQ(sentWithCommand(1, 27).size(), 5u);

    // One silence between answered blocks is asked again.
    unit.dropAnswers = 0;
    std::iota(unit.memory.begin(), unit.memory.end(), uint8_t{0});
    int asked = 0;
    peer->onMessage = [&, inner = peer->onMessage](const Bytes& m) {
        // Drops the answer to the second command-27 request only; the resend that follows is
        // answered.
        unit.dropAnswers = m[5] == 27 && ++asked == 2 ? 1 : 0;
        inner(m);
    };
    // Both 32-byte blocks arrive. out[40] = 40 shows the second block came from address 32.
    EXPECT_EQ(ReadMemory32(ctx.bus, 5, 0, out, 0, 32, {}, false), 64);
    EXPECT_EQ(out[40], 40);
}

TEST_F(BlockTransfer, RecordsReadRepeatsUntilTheFailureLimit) {
    std::iota(unit.memory.begin(), unit.memory.end(), uint8_t{0});
    std::array<uint8_t, 96> out{};
    // Three 32-byte requests from 0x40. out[0] is 0x40 because memory holds its own addresses.
    EXPECT_EQ(ReadRecords(ctx.bus, 5, 0x40, out, 3, 32), 96);
    EXPECT_EQ(out[0], 0x40);
    const auto asked = sentWithCommand(1, 23);
    ASSERT_EQ(asked.size(), 3u);
    // The second request is at 0x40 + 32 = 0x60.
    EXPECT_EQ(asked[1], Msg({1, 5, 255, 12, 0, 23, 0x60, 0, 0, 0, 32, 0}));

    unit.dropAnswers = 1000;
    // A silent unit gives 0 bytes.
    EXPECT_EQ(ReadRecords(ctx.bus, 5, 0, out, 3, 32), 0);
}

TEST_F(BlockTransfer, ConfigBlocksAreSentFull) {
    Bytes data(20, 0x11);
    // Confirms every command-40 block.
    peer->onMessage = [&](const Bytes& m) {
        if (m[5] == 40)
            peer->unitSends(AnswerMsg(5, 40));
    };
    // 20 bytes at 0x10 in blocks of 16. The second block sits at 0x20 and still declares 16 bytes:
    // its 4 real bytes followed by zeros.
    EXPECT_EQ(WriteConfigBlocks(ctx.bus, 5, data, 0x10, 16), 20);
    const auto blocks = sentWithCommand(1, 40);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1][3], 26); // a full block of 16
    EXPECT_EQ(blocks[1][6], 0x20);
    EXPECT_EQ(blocks[1][8], 16);
    EXPECT_EQ(blocks[1][9 + 4], 0); // padding after the 4 bytes that remain
}

TEST_F(BlockTransfer, FlashTableEndsAtTheTerminatorRecord) {
    // Records of 8 bytes; the fourth has 0xFF at offset 2.
    unit.flash.assign(1024, 0);
    for (size_t r = 0; r < 3; ++r)
        unit.flash[r * 8] = static_cast<uint8_t>(r + 1);
    unit.flash[3 * 8 + 2] = 0xFF;
    std::vector<uint8_t> out;
    EXPECT_TRUE(ReadFlashUntil(ctx.bus, 5, {0, 512, 16, 0xFF, 2, 8}, out));
    // Three records come before the terminator, giving 24 bytes. The second 16-byte block already
    // covers bytes 24 to 31, so no third block is asked for.
    EXPECT_EQ(out.size(), 24u);
    EXPECT_EQ(sentWithCommand(1, 15).size(), 2u);

    // Deciphered blocks: the unit holds them enciphered.
    const CodeTable& table = builtInDefaultCodeTable();
    const Bytes key{9, 8, 7, 6, 5, 4, 3, 2};
    // Each 16-byte flash block is enciphered with 48 steps. The deciphering read must give the
    // same three records as the plain read above.
    for (size_t b = 0; b < 4; ++b)
        EncipherBlock(table, key, std::span<uint8_t>(unit.flash).subspan(b * 16, 16), 48);
    EXPECT_TRUE(ReadFlashUntilDeciphered(ctx.bus, 5, {0, 512, 16, 0xFF, 2, 8}, {&table, key, 48}, out));
    EXPECT_EQ(out.size(), 24u);
    // out[16] is the third record's first byte.
    EXPECT_EQ(out[16], 3);
}

} // namespace
} // namespace vesk
