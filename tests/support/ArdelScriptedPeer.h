#pragma once

#include "support/ScriptedTransport.h"

#include <functional>
#include <vector>

namespace vesk::test {

// The far end of a direct link to an Ardel 2015 controller, answering from a script: it decodes
// what the program writes (bus messages as they are on the USB port, "Message:" text over
// Bluetooth) and sends back what `respond` returns, in the same form, delayMs later.
class ArdelScriptedPeer {
public:
    enum class Wire { Raw, Text };

    ArdelScriptedPeer(ScriptedTransport& transport, Wire wire);

    std::function<std::vector<Bytes>(const Bytes& message)> respond;
    int delayMs = 2;
    std::vector<Bytes> messages;  // every message the program sent, decoded
    std::vector<Bytes> undecoded; // writes that were no message

    // A type 7 answer from `source` to the PC: [7, 255, source, N, 0, code, data..., check].
    static Bytes answer(uint8_t source, uint8_t code, const std::vector<uint8_t>& data = {});
    // Any message to the PC: [type, 255, source, N, 0, body..., check].
    static Bytes message(uint8_t type, uint8_t source, const std::vector<uint8_t>& body);
    // The message as it travels on this wire.
    Bytes encode(const Bytes& message) const;
    // "Message:" + upper-case hex + "\r\n".
    static Bytes text(const Bytes& message);
    static Bytes ascii(const char* text);

private:
    ScriptedTransport& transport_;
    Wire wire_;
};

// Requests of one command (byte 5) among the messages, in order.
std::vector<Bytes> withCommand(const std::vector<Bytes>& messages, uint8_t type, uint8_t command);

} // namespace vesk::test
