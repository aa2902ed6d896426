#pragma once

#include "base/Interaction.h"
#include "base/CodeTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vesk {

// The 16-byte block of the enciphered door command: the firmware's tag, the argument, 0 and five
// random bytes, enciphered with the login key (block 16, 160 steps).
std::array<uint8_t, 16> BuildV1DoorCommandBlock(const CodeTable& table, const LoginKey& loginKey,
                                                uint8_t argument);
// The data of the bus message (type 4, sequence 0, command 17) that carries it: 17, then the block.
std::array<uint8_t, 17> V1DoorCommandData(const std::array<uint8_t, 16>& block);

// The bus exchanges of the door command; the bus transfer implements them.
class V1DoorCommandBus {
public:
    enum class KeyReply { Ok, NoAnswer, BadAnswer };
    virtual ~V1DoorCommandBus() = default;
    // Type-3 message with command 3, then the unit's message within 150 ms: status 3 and 8 key bytes.
    virtual KeyReply requestFreshKey(LoginKey& key) = 0;
    // Sends the type-4 message with the given data; false when it could not be sent.
    virtual bool sendCommand(std::span<const uint8_t> data) = 0;
    // Waits (200 ms per message) for the unit's message with command 17; its status byte, or
    // nothing on silence.
    virtual std::optional<uint8_t> awaitCommandStatus() = 0;
};

// "Otevřít při zápisu": argument 1 before the cards are written, 8 after. Only through the
// configurator. Each failing step asks its "(OpenExt n). Opakovat?" question (Abort/Retry); Retry
// starts again with a fresh key. The fresh key replaces `loginKey`. True when the unit accepted.
bool RunV1DoorCommand(V1DoorCommandBus& bus, Interaction& ui, int adapterKind, const CodeTable& table,
                      uint8_t argument, LoginKey& loginKey);

} // namespace vesk
