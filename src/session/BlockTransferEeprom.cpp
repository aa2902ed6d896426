#include "session/BlockTransfer.h"

#include "link/BusWaitHelpers.h"
#include "base/LoopProgress.h"
#include "link/Bus.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vesk {

namespace {
constexpr int kEepromSends = 5;

int blockCount(size_t count, int block) {
    return count == 0 ? 0 : static_cast<int>((count - 1) / static_cast<size_t>(block)) + 1;
}
} // namespace

int ReadEepromBlocks(Bus& bus, int unit, uint16_t start, std::span<uint8_t> out, int block) {
    // [1, unit, 255, 10, 0, 4, addr lo, addr hi, n] -> answer 4 [addr lo, addr hi, n, data].
    if (block <= 0 || block > bus::kMaxLength - 10 || bus.EnterConfig(unit) != BusOk)
        return 0;
    LoopProgress progress(bus.ui().progress(), static_cast<int>(out.size()));
    int result = 0;
    const int blocks = blockCount(out.size(), block);
    for (int k = 0; k < blocks; ++k) {
        const size_t offset = static_cast<size_t>(k) * static_cast<size_t>(block);
        const auto n =
            static_cast<uint8_t>(std::min<size_t>(static_cast<size_t>(block), out.size() - offset));
        const auto address = static_cast<uint16_t>(start + offset);
        const std::array<uint8_t, 4> body{bus::cmd::kEepromRead, static_cast<uint8_t>(address),
                                          static_cast<uint8_t>(address >> 8), n};
        const auto message =
            MakeBusMessage(bus::kTypeRequest, static_cast<uint8_t>(unit), bus::kPcAddress, 0, body);
        // A late answer to an earlier request (ours or a previous block's) must not be taken for
        // this block: the address is checked, and the answer must carry the bytes asked for.
        Reply a;
        const int r = RequestAnswer(bus, message, frame::kCollectAnswer, bus::cmd::kEepromRead, unit, 200,
                                    kEepromSends, a, [&](const Reply& m) {
                                        return m[6] == static_cast<uint8_t>(address) &&
                                               m[7] == static_cast<uint8_t>(address >> 8) &&
                                               Bus::AnswerData(m, 8, 9).size() >= n;
                                    });
        if (r != BusOk)
            return result;
        const auto data = Bus::AnswerData(a, 8, 9);
        std::memcpy(out.data() + offset, data.data(), n);
        result += n;
        progress.advance(result);
        if (progress.stopped())
            break;
    }
    return result;
}

int WriteEepromBlocks(Bus& bus, int unit, uint16_t start, std::span<const uint8_t> data, int block) {
    // [1, unit, 255, block+10, 0, 3, addr lo, addr hi, n, data padded to the block] -> answer 7.
    if (block <= 0 || block > bus::kMaxLength - 10 || bus.EnterConfig(unit) != BusOk)
        return 0;
    LoopProgress progress(bus.ui().progress(), static_cast<int>(data.size()));
    int target = unit;
    int result = 0;
    const int blocks = blockCount(data.size(), block);
    for (int k = 0; k < blocks; ++k) {
        const size_t offset = static_cast<size_t>(k) * static_cast<size_t>(block);
        const size_t n = std::min<size_t>(static_cast<size_t>(block), data.size() - offset);
        const auto address = static_cast<uint16_t>(start + offset);
        if (bus.WriteEepromBlock(target, address, data.subspan(offset, n), block) != BusOk)
            break;
        result += static_cast<int>(n);
        progress.advance(result);
        // EEPROM byte 0 is the unit's own bus ID: from now on it answers there.
        if (address == 0)
            target = data[offset];
        if (progress.stopped())
            break;
    }
    return result;
}

} // namespace vesk
