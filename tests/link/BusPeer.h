#pragma once

#include "base/Interaction.h"
#include "link/Bus.h"
#include "link/Link.h"
#include "support/ScriptedInteraction.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

namespace vesk::test {

// A bus message with its check byte (the 8-bit sum of all bytes before it) filled in.
inline Bytes Msg(Bytes m) {
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < m.size(); ++i)
        sum = static_cast<uint8_t>(sum + m[i]);
    m.back() = sum;
    return m;
}

// The configurator frame [1, N+4, 5, X, message].
inline Bytes Frame(uint8_t x, const Bytes& message) {
    Bytes f{1, static_cast<uint8_t>(message.size() + 4), 5, x};
    f.insert(f.end(), message.begin(), message.end());
    return f;
}

// Reply 5 carrying a message.
inline Bytes Carried(const Bytes& message) {
    Bytes r{5};
    r.insert(r.end(), message.begin(), message.end());
    return r;
}

// The configurator as the tests script it: unit messages wait in an inbox until polled for
// ([2, 2], [8, 2], [28, 2]); a poll with nothing ready gets reply 6, and reply 4 follows when the
// next message becomes ready. Carried bus messages go to onMessage, which may queue answers.
class ConfiguratorPeer {
public:
    ConfiguratorPeer(ScriptedTransport& wire, VirtualClock& clock) : wire_(wire), clock_(clock) {
        wire_.onWrite = [this](const Bytes& f) { handle(f); };
    }

    // A unit's message, ready for collection delayMs from now.
    void unitSends(const Bytes& message, int delayMs = 5) {
        inbox_.push_back({clock_.nowMs() + delayMs, message});
        if (!pollOutstanding_)
            return;
        // The configurator announces it to the waiting PC.
        wire_.deliverAt(clock_.nowMs() + delayMs, {4});
        pollOutstanding_ = false;
    }

    std::function<void(const Bytes& message)> onMessage;
    std::map<uint8_t, Bytes> commandReplies; // configurator command -> its reply
    std::vector<Bytes> carried;              // every bus message sent through the configurator

private:
    void handle(const Bytes& f) {
        if (f.empty())
            return;
        switch (f[0]) {
        case 1: {
            Bytes message(f.begin() + 4, f.end());
            carried.push_back(message);
            if (onMessage)
                onMessage(message);
            break;
        }
        case 2:
        case 8:
        case 28:
            if (!inbox_.empty() && inbox_.front().first <= clock_.nowMs()) {
                wire_.deliverAfter(1, Carried(inbox_.front().second));
                inbox_.pop_front();
            } else {
                wire_.deliverAfter(1, {6});
                if (!inbox_.empty())
                    wire_.deliverAt(inbox_.front().first, {4});
                else
                    pollOutstanding_ = true;
            }
            break;
        default:
            if (auto it = commandReplies.find(f[0]); it != commandReplies.end())
                wire_.deliverAfter(1, it->second);
        }
    }

    ScriptedTransport& wire_;
    VirtualClock& clock_;
    std::deque<std::pair<int64_t, Bytes>> inbox_;
    bool pollOutstanding_ = false;
};

// A bus over a scripted configurator on a virtual clock.
struct BusFixture : ::testing::Test {
    VirtualClock clock;
    Link link{clock};
    ScriptedInteraction ui;
    Bus bus{link, ui};
    ScriptedTransport* wire = nullptr;

    void SetUp() override {
        auto t = std::make_unique<ScriptedTransport>(clock);
        wire = t.get();
        link.attach(std::move(t));
        link.setAdapterKind(AdapterConfigurator);
    }

    // The frames written that carry a bus message (command 1).
    std::vector<Bytes> carriedFrames() const {
        std::vector<Bytes> out;
        for (const Bytes& f : wire->written)
            if (!f.empty() && f[0] == 1)
                out.push_back(f);
        return out;
    }
    bool wrote(const Bytes& frame) const {
        return std::find(wire->written.begin(), wire->written.end(), frame) != wire->written.end();
    }
};

} // namespace vesk::test
