#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vesk::sim {

// Program memory as flash behaves: erased bytes read 0xFF, programming can only clear bits (what
// lands is old AND new, so writing over unerased contents corrupts them), and erasing works on
// whole pages. Addresses past the end are not there: what would land there is lost.
class FlashMemory {
public:
    FlashMemory(size_t size, size_t pageSize);

    size_t size() const { return bytes_.size(); }
    size_t pageSize() const { return pageSize_; }
    std::span<const uint8_t> bytes() const { return bytes_; }
    uint8_t at(size_t address) const { return address < bytes_.size() ? bytes_[address] : 0xFF; }

    // Erases [from, to) (clipped to the memory), whole pages or not: the bootloader decides what
    // a page means for it.
    void erase(size_t from, size_t to);
    void eraseAll() { erase(0, bytes_.size()); }
    size_t pageStart(size_t address) const { return address - address % pageSize_; }

    // Programs data from address on; returns how many bytes were inside the memory.
    size_t program(size_t address, std::span<const uint8_t> data);
    // Contents as a programmer at the factory left them: replaces, whatever was there.
    void load(size_t address, std::span<const uint8_t> data);

private:
    std::vector<uint8_t> bytes_;
    size_t pageSize_;
};

} // namespace vesk::sim
