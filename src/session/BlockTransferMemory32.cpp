/*
 * Implements the 32-bit memory, record and configuration loops declared in BlockTransfer.h on top
 * of single Bus requests. ReadMemory32 and ReadRecords walk forward by the bytes actually taken,
 * not by fixed blocks, and allow a run of failed requests before giving up. writePieces serves
 * both WriteFlash32 and WriteFlashPaged: it sends 32-byte pieces and, in paged mode, commits each
 * 1024-byte page. Every loop keeps its own count of confirmed bytes and reports it to the shared
 * progress gauge.
 */
#include "session/BlockTransfer.h"

#include "base/LoopProgress.h"
#include "link/Bus.h"
#include "link/BusMessage.h"
#include "cipher/Cipher.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vesk {

namespace {
constexpr int kPiece = 32;
// A page is 1024 bytes (mask 0x3FF), and 0x3E0 is the offset of its last 32-byte piece, 1024 − 32.
constexpr uint32_t kPageMask = 0x3FF;
constexpr uint32_t kLastPieceOfPage = 0x3E0;
constexpr int kMemory32FailureLimit = 5;

// Data of a memory or record answer: count in byte 10, data from byte 11, bounded by the message.
std::span<const uint8_t> answerBytes(const Reply& a) {
    return Bus::AnswerData(a, 10, 11);
}

bool checkBlockOk(std::span<const uint8_t> check) {
    // The sum wraps at 8 bits: seven bytes 100, 100, 100, 0, 0, 0, 1 add up to 301, so the first
    // byte must be 45.
    uint8_t sum = 0;
    for (size_t i = 1; i < check.size(); ++i)
        sum = static_cast<uint8_t>(sum + check[i]);
    return check[0] == sum;
}
} // namespace

int ReadMemory32(Bus& bus, int unit, uint32_t start, std::span<uint8_t> out, int mode, int block,
                 const Memory32Cipher& cipher, bool withProgress) {
    // [1, unit, 255, 12, 0, 27, address (4), n] -> answer 27 [address (4), count, data].
    if (block <= 0 || block > 255)
        return 0;
    // Stale bytes left on the link are dropped before the first request; configuration mode is
    // entered only when withProgress is set.
    bus.link().purge();
    if (withProgress && bus.EnterConfig(unit) != BusOk)
        return 0;
    std::optional<LoopProgress> progress;
    if (withProgress)
        progress.emplace(bus.ui().progress(), static_cast<int>(out.size()));
    size_t result = 0;
    int failures = 0;
    std::vector<uint8_t> data;
    while (result < out.size()) {
        const size_t n = std::min<size_t>(static_cast<size_t>(block), out.size() - result);
        const auto address = static_cast<uint32_t>(start + result);
        Reply a;
        const int r = bus.ReadMemory32Block(unit, address, static_cast<uint8_t>(n), a);
        const auto answered = answerBytes(a);
        // An answer without data would never move the read on: it counts as unanswered.
        if (r != BusOk || answered.empty()) {
            // BusNotReady ends the read at once; other failures are retried at the same address
            // until five come in a row.
            if (r == BusNotReady || ++failures >= kMemory32FailureLimit)
                break;
            continue;
        }
        failures = 0;
        data.assign(answered.begin(), answered.end());
        size_t take = data.size();
        if (mode == 2) {
            if (cipher.table)
                DecipherBlock(*cipher.table, cipher.key, data, 3 * static_cast<int>(data.size()));
            // With n = 32 and a 40-byte answer, bytes 32 to 39 are the check block and only the
            // first 32 are taken; a check block shorter than 8 bytes or with a wrong sum ends the
            // read.
            if (data.size() > n) {
                const auto check =
                    std::span<const uint8_t>(data).subspan(n, std::min<size_t>(8, data.size() - n));
                if (check.size() < 8 || !checkBlockOk(check))
                    break;
            }
            take = std::min(take, n);
        }
        // Outside mode 2 everything answered is taken, up to the space left, so the next address
        // follows what actually arrived.
        take = std::min(take, out.size() - result);
        std::memcpy(out.data() + result, data.data(), take);
        result += take;
        if (progress) {
            progress->advance(static_cast<int>(result));
            if (progress->stopped())
                break;
        }
    }
    return static_cast<int>(result);
}

namespace {
int writePieces(Bus& bus, int unit, int answeringUnit, uint32_t start, std::span<const uint8_t> data,
                bool paged) {
    // [1, unit, 255, 44, 0, 26, address (4), 32, 32 bytes] -> answer 7; a page is committed with
    // [1, unit, 255, 12, 0, 26, page address (4), 0] -> answer 7 from the answering unit.
    bus.link().purge();
    if (bus.EnterConfig(unit) != BusOk)
        return 0;
    LoopProgress progress(bus.ui().progress(), static_cast<int>(data.size()));
    int result = 0;
    for (size_t offset = 0; offset < data.size(); offset += kPiece) {
        const auto address = static_cast<uint32_t>(start + offset);
        const size_t n = std::min<size_t>(kPiece, data.size() - offset);
        if (!bus.WriteFlash32Piece(unit, address, data.subspan(offset, n)))
            break;
        result += static_cast<int>(n);
        // The last piece of the data may be shorter than 32 bytes.
        const bool last = offset + kPiece >= data.size();
        // Commits after the last piece of a page or of the data: from start 0x1000 with 2048
        // bytes, the pieces at 0x13E0 and 0x17E0 commit pages 0x1000 and 0x1400.
        if (paged && ((address & kPageMask) == kLastPieceOfPage || last)) {
            const uint32_t page = address & ~kPageMask;
            // A failed commit counts only the pages before it: with start 0x1000, a failure on
            // page 0x1400 returns 0x400, and one on page 0x1000 returns 0.
            if (!bus.CommitFlashPage(unit, answeringUnit, page)) {
                // What the unit holds of this page was never committed.
                result = page > start ? static_cast<int>(page - start) : 0;
                break;
            }
        }
        progress.advance(result);
        if (progress.stopped())
            break;
    }
    return result;
}
} // namespace

int WriteFlash32(Bus& bus, int unit, uint32_t start, std::span<const uint8_t> data) {
    return writePieces(bus, unit, unit, start, data, false);
}

int WriteFlashPaged(Bus& bus, int unit, int answeringUnit, uint32_t start, std::span<const uint8_t> data) {
    return writePieces(bus, unit, answeringUnit, start, data, true);
}

int ReadRecords(Bus& bus, int unit, uint32_t start, std::span<uint8_t> out, int failureLimit, int block) {
    // [1, unit, 255, 12, 0, 23, address (4), n] -> answer 23 [address (4), count, data].
    if (block <= 0 || block > 255 || bus.EnterConfig(unit) != BusOk)
        return 0;
    LoopProgress progress(bus.ui().progress(), static_cast<int>(out.size()));
    size_t result = 0;
    int failures = 0;
    while (result < out.size()) {
        const size_t n = std::min<size_t>(static_cast<size_t>(block), out.size() - result);
        const auto address = static_cast<uint32_t>(start + result);
        Reply a;
        const int r = bus.ReadRecordsBlock(unit, address, static_cast<uint8_t>(n), a);
        const auto data = answerBytes(a);
        // A late answer to an earlier request carries that request's address: taken here it
        // would put the same records in twice.
        if (r != BusOk || data.empty() || GetLe32(a, 6) != address) {
            // A failure limit below 1 is treated as 1; BusNotReady ends the read at once.
            if (r == BusNotReady || ++failures >= std::max(failureLimit, 1))
                break;
            continue;
        }
        failures = 0;
        // Empty answers were rejected above, so every accepted answer moves result and the address
        // forward.
        const size_t take = std::min(data.size(), out.size() - result);
        std::memcpy(out.data() + result, data.data(), take);
        result += take;
        progress.advance(static_cast<int>(result));
        if (progress.stopped())
            break;
    }
    return static_cast<int>(result);
}

bool EraseRecords(Bus& bus, int unit, int answerCode) {
    if (bus.EnterConfig(unit) != BusOk)
        return false;
    // No erase request is sent when configuration mode cannot be entered.
    return bus.EraseRecordsRequest(unit, answerCode);
}

int WriteConfigBlocks(Bus& bus, int unit, std::span<const uint8_t> data, uint16_t start, int block) {
    // [1, unit, 255, block+10, 0, 40, addr lo, addr hi, block, data] -> answer 40.
    if (block <= 0 || block > bus::kMaxLength - 10)
        return 0;
    LoopProgress progress(bus.ui().progress(), static_cast<int>(data.size()));
    std::vector<uint8_t> piece(static_cast<size_t>(block));
    int result = 0;
    for (size_t offset = 0; offset < data.size(); offset += static_cast<size_t>(block)) {
        const size_t n = std::min<size_t>(static_cast<size_t>(block), data.size() - offset);
        // The piece is cleared each time, so a short last block is padded with zeros instead of
        // the previous block's tail; the full block length is always sent.
        std::fill(piece.begin(), piece.end(), 0);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), n, piece.begin());
        if (!bus.WriteConfigBlock(unit, static_cast<uint16_t>(start + offset), piece))
            break;
        result += static_cast<int>(n);
        progress.advance(result);
        if (progress.stopped())
            break;
    }
    return result;
}

} // namespace vesk
