#include "firmware/FirmwareBootloaders.h"

#include <algorithm>

namespace vesk {

namespace {
constexpr uint32_t kBlockSize = 256;
}

std::optional<BlockRange> Ardel2015Blocks(const FirmwareImage& image, uint32_t lowestWord,
                                          uint32_t highestWord) {
    // The bootloader counts in 16-bit words, the file in bytes: its range is doubled before the
    // file's bounds are raised and lowered to it.
    const uint64_t lowest = std::max<uint64_t>(image.lowest, uint64_t{lowestWord} * 2);
    const uint64_t highest = std::min<uint64_t>(image.highestEnd, uint64_t{highestWord} * 2);
    return BlocksBetween(lowest, highest, kBlockSize, image.image.size());
}

} // namespace vesk
