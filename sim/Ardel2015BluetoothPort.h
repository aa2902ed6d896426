#pragma once

#include "sim/ArdelDirectPort.h"

#include <memory>
#include <string>

namespace vesk::sim {

// How a controller's Bluetooth module behaves on its serial-port link, and the faults it shows.
// Shared by the connections of one stack, so counted faults run across reconnections.
struct BluetoothLinkBehaviour {
    char lineEnd = '\n';      // the one character after a reply's hexadecimal text
    int latencyMs = 8;        // radio and module delay of each reply
    int silenceDropMs = 1000; // an unfinished request line is forgotten after this silence
    // Faults.
    int dropAfterRequests = -1;   // the link breaks when the next request after this many arrives
    int repliesWithoutPrefix = 0; // replies sent without "Message:" (counted down)
    int drops = 0;                // how often the link was broken
};

// One RFCOMM connection to an Ardel 2015 controller's Bluetooth module. Requests arrive as
// "Message:" and the message in hexadecimal (either case), ended by CR, LF or both; a message is
// complete when its length byte's worth of digits is in, so the line end only separates. Replies
// go out as "Message:", upper-case hexadecimal and exactly one further character. Lines with a
// wrong prefix, a bad digit, a bad length or check byte are ignored.
class Ardel2015BluetoothPort final : public ArdelDirectPort {
public:
    Ardel2015BluetoothPort(std::shared_ptr<Ardel2015Controller> controller,
                           std::shared_ptr<BluetoothLinkBehaviour> behaviour);

    static Bytes encodeText(const Bytes& msg, char lineEnd, bool prefix = true);

protected:
    void onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) override;
    void onTimer(int id, int64_t nowMs) override;
    Bytes encode(const Bytes& msg) override;
    int latencyMs() const override { return behaviour_->latencyMs; }

private:
    void scan();
    void dropLine();

    std::shared_ptr<BluetoothLinkBehaviour> behaviour_;
    std::string rx_;
    bool skipping_ = false; // the rest of a bad line is being skipped
    int requests_ = 0;
};

} // namespace vesk::sim
