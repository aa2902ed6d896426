#pragma once

#include "base/CodeTable.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

class Bus;

// Block loops that move a unit's memory images (EEPROM, FLASH, 32-bit memory, access records,
// configuration) as chains of single bus requests. Conventions shared by all of them:
// - block k covers start + k × block; the last block asks only for what remains unless a loop
//   says otherwise;
// - progress goes to Gauge2 when it is shown, else Gauge1, whose maximum is set to the byte count
//   at the start;
// - the caller shows the progress window; once it has been hidden (its Stop button) a loop ends
//   after the block in hand and returns what it achieved;
// - no loop shows a message: callers compare the result with what they wanted.
// Buffers are spans: the count is the span's size, and nothing is written past it whatever the
// unit answers.

// EEPROM read (command 4): configuration mode first (nothing is read unless EnterConfig gives 0).
// Each block up to 5 sends of 200 ms; an answer must repeat the block's address and carry the
// bytes asked for, stale or short answers are waited past. Returns the bytes of the blocks read.
int ReadEepromBlocks(Bus& bus, int unit, uint16_t start, std::span<uint8_t> out, int block);

// EEPROM write (command 3): configuration mode first; each block up to 5 sends of 280 ms. A block
// written at address 0 moves the unit to the ID in its first data byte, so the blocks after it go
// to that ID. Returns the bytes confirmed.
int WriteEepromBlocks(Bus& bus, int unit, uint16_t start, std::span<const uint8_t> data, int block);

// FLASH read (command 15) of full blocks, the sequence byte numbering them; an answer must repeat
// the address. False when a block stayed unanswered (out untouched) or when stopped (out holds
// what was read).
bool ReadFlashBlocks(Bus& bus, uint8_t source, int unit, std::span<uint8_t> out, int block, uint16_t start);

// FLASH write (command 14) answered with answerCode; the gauge runs to progressMaximum and shows
// progressOffset + bytes written. Returns the bytes confirmed.
int WriteFlashBlocks(Bus& bus, int unit, std::span<const uint8_t> data, uint16_t start, int answerCode,
                     int block, int progressMaximum, int progressOffset);

// 32-bit memory read (command 27). Mode 2: the answered bytes are deciphered with the code table
// and the login key (3 × their count steps); a longer answer carries a check block of 8 bytes
// after the asked ones whose first byte is the sum of the other seven. An unanswered block is
// asked again; 5 failures in a row end the read. withProgress: configuration mode first, gauge
// and Stop. Returns the bytes taken.
struct Memory32Cipher {
    const CodeTable* table = nullptr;
    LoginKey key{};
};
int ReadMemory32(Bus& bus, int unit, uint32_t start, std::span<uint8_t> out, int mode, int block,
                 const Memory32Cipher& cipher = {}, bool withProgress = true);

// Memory write (command 26) in 32-byte pieces after EnterConfig; a last short piece is padded with
// zeros. Returns the data bytes confirmed (at most the count).
int WriteFlash32(Bus& bus, int unit, uint32_t start, std::span<const uint8_t> data);

// As WriteFlash32, committing each 1024-byte page after its last piece (and after the last piece
// of all). A failed commit ends the write; the bytes of that uncommitted page are not counted.
int WriteFlashPaged(Bus& bus, int unit, int answeringUnit, uint32_t start, std::span<const uint8_t> data);

// Access-record read (command 23) after EnterConfig; unanswered requests are repeated until
// failureLimit failures in a row. Returns the bytes taken.
int ReadRecords(Bus& bus, int unit, uint32_t start, std::span<uint8_t> out, int failureLimit, int block);

// Erasing the access records (command 25) after EnterConfig (which must give 0).
bool EraseRecords(Bus& bus, int unit, int answerCode);

// Configuration-block write (command 40): full blocks, a last short one padded with zeros; one
// send each. Returns the data bytes confirmed (at most the count).
int WriteConfigBlocks(Bus& bus, int unit, std::span<const uint8_t> data, uint16_t start, int block);

// FLASH read of a table of records that ends at a terminator: full blocks are appended to `out`
// until a record (recordSize bytes) whose byte at `offset` equals `terminator` turns up — `out` is
// cut before that record — or `count` bytes have come. False when a block stayed unanswered.
struct FlashTable {
    uint16_t start = 0;
    int count = 0;
    int block = 32;
    uint8_t terminator = 0xFF;
    int offset = 0;
    int recordSize = 32;
};
bool ReadFlashUntil(Bus& bus, int unit, const FlashTable& table, std::vector<uint8_t>& out);
// The same with every block deciphered before it is appended.
struct BlockCipher {
    const CodeTable* table = nullptr;
    std::span<const uint8_t> key;
    int steps = 0;
};
bool ReadFlashUntilDeciphered(Bus& bus, int unit, const FlashTable& table, const BlockCipher& cipher,
                              std::vector<uint8_t>& out);

} // namespace vesk
