/*
 * Carries out the FLASH loops declared in BlockTransfer.h. Each block is one ReadFlashBlock or
 * WriteFlashBlock call on the Bus, and flashData pulls the block's bytes out of a read answer.
 * ReadFlashBlocks gathers into a scratch buffer and copies into the caller's span only at the end
 * or on Stop. ReadFlashUntil and ReadFlashUntilDeciphered share readUntil, which differs between
 * them only by the optional decipher step before each block is appended.
 */
#include "session/BlockTransfer.h"

#include "base/LoopProgress.h"
#include "link/Bus.h"
#include "cipher/Cipher.h"

#include <algorithm>
#include <cstring>

namespace vesk {

namespace {
bool validBlock(int block) {
    return block > 0 && block <= bus::kMaxLength - 10;
}

// The data of a FLASH answer: block bytes from byte 9, as far as the message reaches.
std::span<const uint8_t> flashData(const Reply& answer, int block) {
    // Bounded by both the declared length and the bytes received, so a truncated message yields
    // fewer bytes: length 42 with block 32 gives 32 bytes from byte 9, length 20 gives 10, and
    // length 10 or less gives none.
    const size_t n = std::min<size_t>(answer.length(), answer.size());
    const size_t present = n > 10 ? n - 10 : 0;
    return answer.bytes().subspan(std::min<size_t>(9, answer.size()),
                                  std::min(present, static_cast<size_t>(block)));
}
} // namespace

bool ReadFlashBlocks(Bus& bus, uint8_t source, int unit, std::span<uint8_t> out, int block, uint16_t start) {
    // [1, unit, source, 10, k, 15, addr lo, addr hi, block] -> answer 15 repeating the address.
    if (!validBlock(block))
        return false;
    const size_t count = out.size();
    // One block more than the full blocks cover, so the last request, which always asks for a
    // whole block, still lands inside the buffer: count 100 with block 32 gives 4 blocks and 128
    // bytes for requests at 0, 32, 64 and 96.
    const size_t blocks = count / static_cast<size_t>(block) + 1;
    std::vector<uint8_t> work(blocks * static_cast<size_t>(block), 0);
    LoopProgress progress(bus.ui().progress(), static_cast<int>(count));
    for (size_t k = 0; k * static_cast<size_t>(block) < count; ++k) {
        const size_t offset = k * static_cast<size_t>(block);
        const auto address = static_cast<uint16_t>(start + offset);
        Reply a;
        // The sequence byte is k truncated to 8 bits; a failed block returns before out is
        // touched.
        if (bus.ReadFlashBlock(source, unit, address, static_cast<uint8_t>(block), static_cast<uint8_t>(k),
                               a) != BusOk)
            return false;
        const auto data = flashData(a, block);
        std::memcpy(work.data() + offset, data.data(), data.size());
        // May pass the byte count on the last block, as 96 + 32 = 128 against a count of 100.
        progress.advance(static_cast<int>(offset) + block);
        if (progress.stopped()) {
            // Bytes of blocks not reached stay zero in work and are copied as zeros.
            std::copy_n(work.begin(), count, out.begin());
            return false;
        }
    }
    std::copy_n(work.begin(), count, out.begin());
    return true;
}

int WriteFlashBlocks(Bus& bus, int unit, std::span<const uint8_t> data, uint16_t start, int answerCode,
                     int block, int progressMaximum, int progressOffset) {
    // [1, unit, 255, n+10, 0, 14, addr lo, addr hi, n, data] -> the caller's answer code.
    if (!validBlock(block))
        return 0;
    // progressOffset lets several calls share one gauge run; without a maximum the gauge covers
    // just this data.
    LoopProgress progress(bus.ui().progress(),
                          progressMaximum > 0 ? progressMaximum : static_cast<int>(data.size()));
    int result = 0;
    for (size_t offset = 0; offset < data.size(); offset += static_cast<size_t>(block)) {
        const size_t n = std::min<size_t>(static_cast<size_t>(block), data.size() - offset);
        if (bus.WriteFlashBlock(unit, static_cast<uint16_t>(start + offset), data.subspan(offset, n),
                                answerCode) != BusOk)
            break;
        result += static_cast<int>(n);
        progress.advance(result + progressOffset);
        if (progress.stopped())
            break;
    }
    return result;
}

namespace {
bool readUntil(Bus& bus, int unit, const FlashTable& t, const BlockCipher* cipher,
               std::vector<uint8_t>& out) {
    out.clear();
    // Invalid table parameters give success with an empty table, not a failure.
    if (!validBlock(t.block) || t.recordSize <= 0 || t.offset < 0 || t.offset >= t.recordSize || t.count <= 0)
        return true;
    const auto count = static_cast<size_t>(t.count);
    const auto record = static_cast<size_t>(t.recordSize);
    LoopProgress progress(bus.ui().progress(), t.count);
    std::vector<uint8_t> piece;
    for (size_t k = 0; out.size() < count; ++k) {
        const auto address = static_cast<uint16_t>(t.start + k * static_cast<size_t>(t.block));
        Reply a;
        if (bus.ReadFlashBlock(bus::kPcAddress, unit, address, static_cast<uint8_t>(t.block),
                               static_cast<uint8_t>(k), a) != BusOk)
            return false;
        const auto data = flashData(a, t.block);
        piece.assign(data.begin(), data.end());
        // A short answer is padded with zeros so every appended block is exactly t.block bytes and
        // the record arithmetic below stays aligned; deciphering, when a table is given, runs on
        // the padded block.
        piece.resize(static_cast<size_t>(t.block), 0);
        if (cipher && cipher->table)
            DecipherBlock(*cipher->table, cipher->key, piece, cipher->steps);
        // Only records completed by this block are tested: with 64-byte records and 32-byte blocks
        // the first block completes none and the second completes record 0, so a terminator is
        // seen only once its whole record has arrived.
        const size_t completeBefore = out.size() / record;
        out.insert(out.end(), piece.begin(), piece.end());
        for (size_t r = completeBefore; r < out.size() / record; ++r) {
            if (out[r * record + static_cast<size_t>(t.offset)] == t.terminator) {
                out.resize(r * record);
                return true;
            }
        }
        progress.advance(static_cast<int>(std::min(out.size(), count)));
        if (progress.stopped())
            break;
    }
    // A stop, or a last block that overshoots, can leave more than count bytes; the table is cut
    // to count.
    if (out.size() > count)
        out.resize(count);
    return true;
}
} // namespace

bool ReadFlashUntil(Bus& bus, int unit, const FlashTable& table, std::vector<uint8_t>& out) {
    return readUntil(bus, unit, table, nullptr, out);
}

bool ReadFlashUntilDeciphered(Bus& bus, int unit, const FlashTable& table, const BlockCipher& cipher,
                              std::vector<uint8_t>& out) {
    return readUntil(bus, unit, table, &cipher, out);
}

} // namespace vesk
