#pragma once

#include "support/ScriptedTransport.h"

#include <deque>

namespace vesk::test {

// The line-setting side of a version 2 configurator: its setting byte, a queue of line
// readings, the comparator frames it was sent.
class ScriptedConfigurator {
public:
    explicit ScriptedConfigurator(ScriptedTransport& wire) : wire_(wire) {
        wire_.onWrite = [this](const Bytes& f) { onWrite(f); };
    }

    uint8_t setting = 0x10;
    bool answersSettings = true;
    bool answersComparator = true;
    std::optional<uint8_t> settingsAddress; // the address the reply names; unset: the one asked
    // Line readings (first byte of reply 16), one per measurement; the last one repeats.
    std::deque<uint8_t> lines{43};
    bool answersLine = true;
    int measurements = 0;
    std::vector<Bytes> comparator; // every [18, 4, t, d]

private:
    void onWrite(const Bytes& f) {
        if (f.size() == 4 && f[0] == 20 && answersSettings) {
            Bytes reply{15, static_cast<uint8_t>(f[3] + 1), settingsAddress.value_or(f[2])};
            for (int i = 0; i < f[3]; ++i)
                reply.push_back(static_cast<uint8_t>(f[2] + i == 2 ? setting : 0xFF));
            wire_.deliverAfter(1, reply);
        } else if (f.size() == 2 && f[0] == 22) {
            ++measurements;
            const uint8_t line = lines.front();
            if (lines.size() > 1)
                lines.pop_front();
            if (answersLine)
                wire_.deliverAfter(5, {16, line, line, 7});
        } else if (f.size() == 4 && f[0] == 18) {
            comparator.push_back(f);
            if (answersComparator) {
                setting = static_cast<uint8_t>((setting & 0x80) | (f[3] & 3) << 5 | ((f[2] + 4) / 8 & 0x1F));
                wire_.deliverAfter(1, {1});
            }
        }
    }

    ScriptedTransport& wire_;
};

} // namespace vesk::test
