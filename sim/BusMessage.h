#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vesk::sim {

using Bytes = std::vector<uint8_t>;

// Message types of the device bus as the units use them.
enum MessageType : uint8_t {
    MsgRequest = 1,
    MsgAck = 2,
    MsgShort = 3,
    MsgLogin = 4,
    MsgAnswer = 7,
    MsgBusy = 10,
    MsgValue = 13,
    MsgClock = 15,
};

// Byte positions of a bus message: type, destination, source, total length N, sequence,
// command or answer code, data, and the check byte (8-bit sum of all bytes before it) last.
constexpr size_t kMinMessage = 7;
constexpr size_t kMaxMessage = 255;

uint8_t sumCheck(std::span<const uint8_t> bytes);
// A complete message: at least 7 bytes, byte 3 equal to its length, a matching check byte.
bool isWellFormed(std::span<const uint8_t> msg);

// Builds type, destination, source, N, sequence, code, data and the check byte.
Bytes makeMessage(uint8_t type, uint8_t dest, uint8_t src, uint8_t seq, uint8_t code,
                  std::span<const uint8_t> data = {});

// Read-only view of a received message; every accessor is bounded by the bytes received.
class MessageView {
public:
    explicit MessageView(std::span<const uint8_t> bytes) : b_(bytes) {}
    uint8_t at(size_t i) const { return i < b_.size() ? b_[i] : 0; }
    uint8_t type() const { return at(0); }
    uint8_t dest() const { return at(1); }
    uint8_t src() const { return at(2); }
    uint8_t seq() const { return at(4); }
    uint8_t code() const { return at(5); }
    uint8_t check() const { return b_.empty() ? 0 : b_.back(); }
    size_t size() const { return b_.size(); }
    // Bytes 6..N-2.
    std::span<const uint8_t> data() const {
        return b_.size() > 7 ? b_.subspan(6, b_.size() - 7) : std::span<const uint8_t>{};
    }
    uint16_t u16(size_t i) const { return static_cast<uint16_t>(at(i) | (at(i + 1) << 8)); }
    uint32_t u32(size_t i) const {
        return static_cast<uint32_t>(at(i)) | (static_cast<uint32_t>(at(i + 1)) << 8) |
               (static_cast<uint32_t>(at(i + 2)) << 16) | (static_cast<uint32_t>(at(i + 3)) << 24);
    }
    std::span<const uint8_t> bytes() const { return b_; }

private:
    std::span<const uint8_t> b_;
};

} // namespace vesk::sim
