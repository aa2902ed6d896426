/*
 * Plays the far end of a direct controller link for tests. Each write from the program is taken as
 * a bus message: as-is on a raw wire, or decoded from "Message:" hex text. It is recorded in
 * messages, or in undecoded when the text does not parse. When a respond script is set, each reply
 * it returns is encoded for the same wire and delivered back through the transport. Static helpers
 * build messages addressed to the PC and their text form.
 */
#include "support/ArdelScriptedPeer.h"

#include "link/BusMessage.h"

#include <cstring>

namespace vesk::test {

namespace {
// Only upper-case digits are accepted; a lower-case one gives -1 and leaves the whole write
// undecoded.
int hexValue(uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

ArdelScriptedPeer::ArdelScriptedPeer(ScriptedTransport& transport, Wire wire)
    : transport_(transport), wire_(wire) {
    transport_.onWrite = [this](const Bytes& frame) {
        Bytes m;
        if (wire_ == Wire::Raw) {
            m = frame;
        } else {
            // The program writes upper-case digits and ends with "\r\n".
            const size_t n = frame.size();
            // The shortest valid write is "Message:" plus "\r\n", 10 bytes; an odd count of digits
            // cannot make whole bytes.
            if (n < 10 || std::memcmp(frame.data(), "Message:", 8) != 0 || frame[n - 2] != '\r' ||
                frame[n - 1] != '\n' || (n - 10) % 2 != 0) {
                undecoded.push_back(frame);
                return;
            }
            // The bound stops before "\r\n": for a 14-byte write, i takes 8 and 10 and yields two
            // bytes.
            for (size_t i = 8; i + 1 < n - 2; i += 2) {
                const int hi = hexValue(frame[i]);
                const int lo = hexValue(frame[i + 1]);
                if (hi < 0 || lo < 0) {
                    undecoded.push_back(frame);
                    return;
                }
                m.push_back(static_cast<uint8_t>(hi * 16 + lo));
            }
        }
        messages.push_back(m);
        if (!respond)
            return;
        // Replies go out 1 ms apart starting at delayMs, which keeps their order: with delayMs 2,
        // three replies arrive at 2, 3 and 4 ms.
        int delay = delayMs;
        for (const Bytes& reply : respond(m)) {
            transport_.deliverAfter(delay, encode(reply));
            ++delay;
        }
    };
}

Bytes ArdelScriptedPeer::message(uint8_t type, uint8_t source, const std::vector<uint8_t>& body) {
    return MakeBusMessage(type, bus::kPcAddress, source, 0, body);
}

Bytes ArdelScriptedPeer::answer(uint8_t source, uint8_t code, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> body;
    body.reserve(1 + data.size());
    body.push_back(code);
    body.insert(body.end(), data.begin(), data.end());
    return message(bus::kTypeAnswer, source, body);
}

Bytes ArdelScriptedPeer::text(const Bytes& message) {
    static constexpr char digits[] = "0123456789ABCDEF";
    Bytes t = ascii("Message:");
    for (uint8_t b : message) {
        t.push_back(static_cast<uint8_t>(digits[b >> 4]));
        t.push_back(static_cast<uint8_t>(digits[b & 15]));
    }
    t.push_back('\r');
    t.push_back('\n');
    return t;
}

Bytes ArdelScriptedPeer::encode(const Bytes& message) const {
    return wire_ == Wire::Raw ? message : text(message);
}

Bytes ArdelScriptedPeer::ascii(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

// A message must reach byte 5, so messages of five bytes or fewer are skipped.
std::vector<Bytes> withCommand(const std::vector<Bytes>& messages, uint8_t type, uint8_t command) {
    std::vector<Bytes> out;
    for (const Bytes& m : messages)
        if (m.size() > 5 && m[0] == type && m[5] == command)
            out.push_back(m);
    return out;
}

} // namespace vesk::test
