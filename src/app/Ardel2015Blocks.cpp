/*
 * Maps a firmware image onto the 256-byte blocks an Ardel 2015 bootloader programs. The range is
 * clipped to the bootloader's word range, the image's data range and the image's whole blocks;
 * nullopt means nothing to program.
 */
#include "app/FirmwareBootloaders.h"

#include <algorithm>

namespace vesk {

namespace {
constexpr uint32_t kBlockSize = 256;
}

// Example: lowestWord 0x100 gives byte 0x200, so the first block is 2. With highestWord 0x3FFF
// (byte 0x7FFE, block 127), 40 whole blocks and data ending at 0x2800, last = min(0x27FF / 256 =
// 39, 127, 39) = 39.
std::optional<BlockRange> Ardel2015Blocks(const FirmwareImage& image, uint32_t lowestWord,
                                          uint32_t highestWord) {
    // The bootloader counts in 16-bit words, the file in bytes.
    const uint64_t lowest = std::max<uint64_t>(image.lowest, uint64_t{lowestWord} * 2);
    // A partial trailing block is not counted, so the last block never reaches past the image.
    const uint64_t imageBlocks = image.image.size() / kBlockSize;
    const uint64_t end = std::min<uint64_t>(image.highestEnd, image.image.size());
    if (imageBlocks == 0 || end <= lowest)
        return std::nullopt;
    const uint64_t first = lowest / kBlockSize;
    const uint64_t last =
        std::min({(end - 1) / kBlockSize, uint64_t{highestWord} * 2 / kBlockSize, imageBlocks - 1});
    if (first > last)
        return std::nullopt;
    return BlockRange{static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
}

} // namespace vesk
