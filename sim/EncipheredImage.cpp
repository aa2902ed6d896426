/*
 * Enciphers and deciphers a memory image in 32-byte blocks aligned to multiples of 32.
 * encipheredSlice enciphers each block the requested span touches and copies out the wanted bytes.
 * EncipheredWrites keeps partly written blocks by start address and deciphers a block into the
 * image once all of its bytes have arrived.
 */
#include "sim/EncipheredImage.h"

#include "cipher/Cipher.h"

#include <algorithm>
#include <array>

namespace vesk::sim {

namespace {
// Positions past the image end stay 0xFF.
std::array<uint8_t, kCipherBlock> plainBlock(const Bytes& image, size_t start) {
    std::array<uint8_t, kCipherBlock> block;
    block.fill(0xFF);
    for (size_t i = 0; i < block.size() && start + i < image.size(); ++i)
        block[i] = image[start + i];
    return block;
}
} // namespace

Bytes encipheredSlice(const Bytes& image, size_t address, size_t count, const CodeTable& table,
                      const LoginKey& key) {
    Bytes out;
    out.reserve(count);
    size_t at = address;
    while (out.size() < count) {
        // With address 40 and count 30, the block at 32 yields its bytes 8 to 31 (24 bytes), then
        // the block at 64 yields the remaining 6.
        const size_t start = at - at % kCipherBlock;
        auto block = plainBlock(image, start);
        EncipherBlock(table, key, block, kThreePassSteps32);
        for (size_t i = at - start; i < block.size() && out.size() < count; ++i, ++at)
            out.push_back(block[i]);
    }
    return out;
}

std::vector<size_t> EncipheredWrites::write(Bytes& image, size_t address, std::span<const uint8_t> data,
                                            const CodeTable& table, const LoginKey& key) {
    // A new key drops pending blocks and fixes the table used for this key.
    if (key_ != key) {
        pending_.clear();
        table_ = table;
        key_ = key;
    }
    std::vector<size_t> completed;
    for (size_t i = 0; i < data.size(); ++i) {
        const size_t at = address + i;
        const size_t start = at - at % kCipherBlock;
        // Creates an empty block the first time its start address is written.
        Block& block = pending_[start];
        block.bytes[at - start] = data[i];
        block.have[at - start] = true;
        // Writing a position again overwrites it; a block completes only when all 32 positions
        // have been written.
        if (!std::all_of(block.have.begin(), block.have.end(), [](bool b) { return b; }))
            continue;
        DecipherBlock(table_, key, block.bytes, kThreePassSteps32);
        // Deciphered bytes past the image end are dropped.
        for (size_t j = 0; j < block.bytes.size() && start + j < image.size(); ++j)
            image[start + j] = block.bytes[j];
        pending_.erase(start);
        completed.push_back(start);
    }
    return completed;
}

} // namespace vesk::sim
