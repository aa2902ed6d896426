/*
 * Computes the wrap-around 8-bit sum that closes every bus message, checks received messages
 * against their length byte and sum, and assembles outgoing messages with the length and check
 * bytes filled in last.
 */
#include "sim/BusMessage.h"

#include <algorithm>

namespace vesk::sim {

uint8_t sumCheck(std::span<const uint8_t> bytes) {
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    return sum;
}

bool isWellFormed(std::span<const uint8_t> msg) {
    if (msg.size() < kMinMessage || msg.size() > kMaxMessage || msg[3] != msg.size())
        return false;
    // Example: [1, 5, 3, 7, 0, 9, X] is well formed when X = 1+5+3+7+0+9 = 25.
    return sumCheck(msg.first(msg.size() - 1)) == msg.back();
}

Bytes makeMessage(uint8_t type, uint8_t dest, uint8_t src, uint8_t seq, uint8_t code,
                  std::span<const uint8_t> data) {
    // A message is at most 255 bytes long; longer data would not fit its length byte.
    const size_t room = kMaxMessage - kMinMessage;
    Bytes m;
    m.reserve(kMaxMessage);
    m.assign({type, dest, src, 0, seq, code});
    // At most 248 data bytes fit; anything beyond is cut so that N stays at most 255.
    m.insert(m.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(room, data.size())));
    m.push_back(0);
    m[3] = static_cast<uint8_t>(m.size());
    m.back() = sumCheck(std::span<const uint8_t>(m).first(m.size() - 1));
    return m;
}

} // namespace vesk::sim
