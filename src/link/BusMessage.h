#pragma once

#include "base/CodeTable.h"
#include "link/BusCodes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vesk {

// Bytes handed over by the reply reader and the waits: a reply payload or one bus message.
// Everything that arrives is untrusted, so reading past what arrived gives 0 instead of
// indexing outside the buffer.
class Reply {
public:
    static constexpr size_t kCapacity = 260; // code, L, F and 255 data bytes at most

    uint8_t operator[](size_t i) const { return i < size_ ? bytes_[i] : 0; }
    size_t size() const { return size_; }
    std::span<const uint8_t> bytes() const { return {bytes_.data(), size_}; }
    void clear() {
        bytes_.fill(0);
        size_ = 0;
    }
    void assign(std::span<const uint8_t> data);
    void append(uint8_t byte);
    void append(std::span<const uint8_t> data);
    // Bus message fields (valid when the reply is a message).
    uint8_t type() const { return (*this)[0]; }
    uint8_t source() const { return (*this)[2]; }
    uint8_t length() const { return (*this)[3]; }
    uint8_t code() const { return (*this)[5]; }

private:
    std::array<uint8_t, kCapacity> bytes_{};
    size_t size_ = 0;
};

// 8-bit sum of bytes 0..N-2, stored in byte N-1 (N taken from byte 3). Returns the check byte;
// a message shorter than its own byte 3 is left alone and 0 returned.
uint8_t SetCheckByte(std::span<uint8_t> message);
uint8_t CheckSum(std::span<const uint8_t> bytes);

// Fills the configurator header [1, N+4, 5, X] in front of the bus message that starts at
// frame[4], stores N in the message's byte 3 and its check byte. False when frame is too short.
bool BuildBusFrame(std::span<uint8_t> frame, uint8_t x, uint8_t n);

// A complete bus message: [type, destination, source, N, sequence, body..., check].
std::vector<uint8_t> MakeBusMessage(uint8_t type, uint8_t destination, uint8_t source, uint8_t sequence,
                                    std::span<const uint8_t> body);
// The configurator frame [1, N+4, 5, X, message...] carrying a complete message; empty when the
// message is too long for the frame's length byte.
std::vector<uint8_t> WrapBusMessage(std::span<const uint8_t> message, uint8_t x);

// The data of a type 4 message that carries one 16-byte block (a login, a key, a door command):
// [17, what, block]. The message is [4, unit, 255, 24, 0, 17, what, block, check].
std::vector<uint8_t> KeyBlockBody(uint8_t what, std::span<const uint8_t, 16> block);
std::vector<uint8_t> MakeKeyMessage(int unit, uint8_t what, std::span<const uint8_t, 16> block);
// The 8 random bytes of a unit's challenge (a type 4 message whose byte 6 is 3), from byte 7.
LoginKey ChallengeOf(const Reply& message);
bool IsChallenge(const Reply& message);

inline int BcdToInt(uint8_t b) {
    return (b >> 4) * 10 + (b & 0x0F);
}
inline uint8_t IntToBcd(int n) {
    return static_cast<uint8_t>((n / 10) * 16 + n % 10);
}

// Little-endian helpers for addresses and counts in messages.
void PutLe32(std::vector<uint8_t>& out, uint32_t value);
uint32_t GetLe32(const Reply& reply, size_t at);

} // namespace vesk
