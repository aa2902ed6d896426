#pragma once

#include "base/CodeTable.h"
#include "sim/BusMessage.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace vesk::sim {

// A reader's memory image as it travels after a login at level 2: in 32-byte blocks, each
// enciphered with the login key in 96 steps. What the PC reads comes from the enciphered view;
// what it writes is gathered until a block is whole, then deciphered and stored.
inline constexpr size_t kCipherBlock = 32;

// count bytes from address of the enciphered view (bytes past the image read as erased, 0xFF,
// before enciphering).
Bytes encipheredSlice(const Bytes& image, size_t address, size_t count, const CodeTable& table,
                      const LoginKey& key);

class EncipheredWrites {
public:
    // Takes written bytes under `key`; every block they complete is deciphered into `image` and its
    // start address returned. The table in force when the key was first used keys the whole write
    // (a new code table written to FLASH does not change it half way); a changed key drops what was
    // gathered under the old one.
    std::vector<size_t> write(Bytes& image, size_t address, std::span<const uint8_t> data,
                              const CodeTable& table, const LoginKey& key);
    void clear() {
        pending_.clear();
        key_.reset();
    }

private:
    struct Block {
        std::array<uint8_t, kCipherBlock> bytes{};
        std::array<bool, kCipherBlock> have{};
    };
    std::map<size_t, Block> pending_;
    std::optional<LoginKey> key_;
    CodeTable table_{};
};

} // namespace vesk::sim
