/*
 * Models flash memory that starts erased to 0xFF. erase restores 0xFF over a range, program can
 * only clear bits, and load overwrites bytes outright. Addresses past the end are ignored and
 * ranges are cut at the end.
 */
#include "sim/FlashMemory.h"

#include <algorithm>

namespace vesk::sim {

// The page size is at least 1.
FlashMemory::FlashMemory(size_t size, size_t pageSize)
    : bytes_(size, 0xFF), pageSize_(std::max<size_t>(pageSize, 1)) {}

void FlashMemory::erase(size_t from, size_t to) {
    to = std::min(to, bytes_.size());
    if (from < to)
        std::fill(bytes_.begin() + static_cast<ptrdiff_t>(from), bytes_.begin() + static_cast<ptrdiff_t>(to),
                  0xFF);
}

// Programming ANDs the data in: 0xF0 programmed with 0x3C becomes 0x30. Returns how many bytes
// were written.
size_t FlashMemory::program(size_t address, std::span<const uint8_t> data) {
    if (address >= bytes_.size())
        return 0;
    const size_t n = std::min(data.size(), bytes_.size() - address);
    for (size_t i = 0; i < n; ++i)
        bytes_[address + i] &= data[i];
    return n;
}

void FlashMemory::load(size_t address, std::span<const uint8_t> data) {
    if (address >= bytes_.size())
        return;
    const size_t n = std::min(data.size(), bytes_.size() - address);
    std::copy_n(data.begin(), n, bytes_.begin() + static_cast<ptrdiff_t>(address));
}

} // namespace vesk::sim
