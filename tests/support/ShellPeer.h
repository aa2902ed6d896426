/*
 * Harness for session code talking to units through a configurator. ShellFixture attaches a
 * ScriptedTransport to the context's link and lets a ConfiguratorPeer carry the bus messages. Each
 * message goes to the ScriptedUnit whose id matches byte 1. A unit answers logins, type queries
 * and block reads and writes from its EEPROM, flash and memory images, while test hooks can take
 * over short commands, type-4 messages and requests. Every answer passes through send(), which
 * applies the unit's drop and delay counters.
 */
#pragma once

#include "session/DeviceContext.h"
#include "link/BusPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <optional>

namespace vesk::test {

// An answer (type 7) of `unit` to the PC: [7, 255, unit, N, seq, code, data..., check].
inline Bytes AnswerMsg(uint8_t unit, uint8_t code, const Bytes& data = {}, uint8_t seq = 0) {
    // The trailing 0 holds the check byte's place so that the length in byte 3 counts it; with no
    // data the length is 7.
    Bytes m{7, 255, unit, 0, seq, code};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0);
    m[3] = static_cast<uint8_t>(m.size());
    return Msg(m);
}

// Any message of `unit` to the PC: [type, 255, unit, N, seq, bytes 5.., check].
inline Bytes UnitMsg(uint8_t type, uint8_t unit, const Bytes& from5, uint8_t seq = 0) {
    // The layout matches AnswerMsg, but for any type and with bytes from index 5; two such bytes
    // give a length of 8.
    Bytes m{type, 255, unit, 0, seq};
    m.insert(m.end(), from5.begin(), from5.end());
    m.push_back(0);
    m[3] = static_cast<uint8_t>(m.size());
    return Msg(m);
}

// A unit behind the scripted configurator with memory images that answers the block requests,
// configuration mode and the short commands the tests hand to `onShort`. Faults are counted.
struct ScriptedUnit {
    uint8_t id = 5;
    int type = 47;
    // The images start zero-filled. Reads past their end answer 0xFF, and writes past their end
    // are dropped.
    Bytes eeprom = Bytes(256, 0);
    Bytes flash = Bytes(1024, 0);
    Bytes memory = Bytes(8192, 0);
    // This is the answer code for a flash write (request 14); by default it echoes 14.
    uint8_t flashAnswerCode = 14;
    bool needsPassword = false;
    std::string password;
    bool loggedIn = false;
    int dropAnswers = 0; // the next answers never come
    int lateAnswers = 0; // the next answers come lateMs late
    int lateMs = 300;
    // This is the virtual delay of every answer; a late answer adds lateMs on top.
    int answerDelayMs = 3;
    bool commitFails = false; // page commits stay unanswered
    // Holds the address of every page commit, recorded even when commitFails leaves the commit
    // unanswered.
    std::vector<uint32_t> commits;
    // Short commands and type-4 messages: the messages to send back (after the receipt).
    std::function<std::vector<Bytes>(const Bytes& message)> onShort;
    std::function<std::vector<Bytes>(const Bytes& message)> onLogin;
    // Type 1 requests the test answers itself; an empty optional leaves the request to the unit.
    std::function<std::optional<std::vector<Bytes>>(const Bytes& message)> onRequest;
};

// A device context whose link is a scripted configurator on a virtual clock, with units on its bus.
struct ShellFixture : ::testing::Test {
    VirtualClock clock;
    ScriptedInteraction ui;
    DeviceContext ctx{clock, ui};
    ScriptedTransport* wire = nullptr;
    std::unique_ptr<ConfiguratorPeer> peer;
    std::map<uint8_t, ScriptedUnit*> units;

    void SetUp() override {
        auto t = std::make_unique<ScriptedTransport>(clock);
        wire = t.get();
        ctx.link.attach(std::move(t));
        ctx.link.setAdapterKind(AdapterConfigurator);
        peer = std::make_unique<ConfiguratorPeer>(*wire, clock);
        peer->commandReplies = {{0, {255}}, {5, {1}}};
        peer->onMessage = [this](const Bytes& m) { onBusMessage(m); };
    }

    void attach(ScriptedUnit& unit) { units[unit.id] = &unit; }

    // The bus messages the PC sent, in order.
    const std::vector<Bytes>& sent() const { return peer->carried; }
    // Matches type at byte 0 and command at byte 5, skipping messages of 5 bytes or fewer.
    std::vector<Bytes> sentWithCommand(uint8_t type, uint8_t command) const {
        std::vector<Bytes> out;
        for (const Bytes& m : peer->carried)
            if (m.size() > 5 && m[0] == type && m[5] == command)
                out.push_back(m);
        return out;
    }
    bool wrote(const Bytes& frame) const {
        return std::find(wire->written.begin(), wire->written.end(), frame) != wire->written.end();
    }
    // Returns byte 3 of the PC's latest written frame that starts with 1 and is longer than 3
    // bytes, or 0 if there is none. onBusMessage sends the receipt only when this is 2.
    uint8_t lastHeaderX() const {
        for (auto it = wire->written.rbegin(); it != wire->written.rend(); ++it)
            if (!it->empty() && (*it)[0] == 1 && it->size() > 3)
                return (*it)[3];
        return 0;
    }

    // Drops are checked first, so a dropped answer does not use up a late one. With the defaults,
    // a late answer waits 3 + extraMs + 300 ms.
    void send(ScriptedUnit& u, const Bytes& message, int extraMs = 0) {
        if (u.dropAnswers > 0) {
            --u.dropAnswers;
            return;
        }
        int delay = u.answerDelayMs + extraMs;
        if (u.lateAnswers > 0) {
            --u.lateAnswers;
            delay += u.lateMs;
        }
        peer->unitSends(message, delay);
    }

private:
    void onBusMessage(const Bytes& m) {
        const uint8_t x = lastHeaderX();
        // Messages under 7 bytes and messages to unattached ids get no receipt and no answer.
        if (m.size() < 7)
            return;
        auto it = units.find(m[1]);
        if (it == units.end())
            return;
        ScriptedUnit& u = *it->second;
        // The receipt is due in 2 ms, so with the default 3 ms answer delay it arrives ahead of
        // the unit's answer.
        if (x == 2)
            wire->deliverAfter(2, {2}); // the configurator's receipt: the unit took the message
        if (m[0] == 3) {
            if (u.onShort)
                for (const Bytes& a : u.onShort(m))
                    send(u, a);
            return;
        }
        if (m[0] == 4) {
            if (u.onLogin)
                for (const Bytes& a : u.onLogin(m))
                    send(u, a);
            return;
        }
        if (m[0] != 1)
            return;
        // An empty optional falls through to the built-in handling; a present but empty list
        // answers nothing.
        if (u.onRequest)
            if (const auto answers = u.onRequest(m)) {
                for (const Bytes& a : *answers)
                    send(u, a);
                return;
            }
        request(u, m);
    }

    // Missing bytes read as 0, so short requests decode with zero addresses and counts.
    static size_t at(const Bytes& m, size_t i) { return i < m.size() ? m[i] : 0; }

    void request(ScriptedUnit& u, const Bytes& m) {
        const uint8_t code = m[5];
        // Both addresses are little-endian from byte 6; bytes 0x10, 0x02, 0, 0 give 0x0210 for a16
        // and a32 alike.
        const size_t a16 = at(m, 6) | at(m, 7) << 8;
        const uint32_t a32 =
            static_cast<uint32_t>(at(m, 6) | at(m, 7) << 8 | at(m, 8) << 16 | at(m, 9) << 24);
        auto slice = [](const Bytes& image, size_t from, size_t n) {
            Bytes out;
            for (size_t i = 0; i < n; ++i)
                out.push_back(from + i < image.size() ? image[from + i] : 0xFF);
            return out;
        };
        switch (code) {
        case 1: {
            // The password runs from byte 8 to before the last two bytes. A wrong or missing one
            // answers 61 and leaves the unit logged out; a right one is remembered and answered
            // with 7.
            if (u.needsPassword && !u.loggedIn) {
                const std::string given =
                    m.size() > 10 ? std::string(m.begin() + 8, m.end() - 2) : std::string();
                if (m.size() > 10 && given == u.password)
                    u.loggedIn = true;
                else {
                    send(u, AnswerMsg(u.id, 61));
                    return;
                }
            }
            send(u, AnswerMsg(u.id, 7));
            return;
        }
        case 4: {
            const size_t n = at(m, 8);
            // Reads echo the requested address and count ahead of the bytes.
            Bytes data{m[6], m[7], static_cast<uint8_t>(n)};
            const Bytes bytes = slice(u.eeprom, a16, n);
            data.insert(data.end(), bytes.begin(), bytes.end());
            send(u, AnswerMsg(u.id, 4, data));
            return;
        }
        case 3: {
            const size_t n = at(m, 8);
            for (size_t i = 0; i < n && a16 + i < u.eeprom.size(); ++i)
                u.eeprom[a16 + i] = m[9 + i];
            const uint8_t from = u.id;
            // Writing EEPROM byte 0 moves the unit to the id in that byte, but the answer still
            // carries the old id saved in from.
            if (a16 == 0 && n > 0)
                moveTo(u, m[9]);
            Bytes a = AnswerMsg(from, 7);
            send(u, a);
            return;
        }
        case 15: {
            const size_t n = at(m, 8);
            Bytes data{m[6], m[7], static_cast<uint8_t>(n)};
            const Bytes bytes = slice(u.flash, a16, n);
            data.insert(data.end(), bytes.begin(), bytes.end());
            // Flash reads and writes echo the request's sequence byte 4 in the answer; the EEPROM
            // and memory answers use sequence 0.
            send(u, AnswerMsg(u.id, 15, data, m[4]));
            return;
        }
        case 14: {
            const size_t n = at(m, 8);
            for (size_t i = 0; i < n && a16 + i < u.flash.size(); ++i)
                u.flash[a16 + i] = m[9 + i];
            send(u, AnswerMsg(u.id, u.flashAnswerCode, {m[6], m[7], static_cast<uint8_t>(n)}, m[4]));
            return;
        }
        case 27:
        case 23: {
            // The 32-bit memory commands take the count from byte 10 and the data from byte 11.
            const size_t n = at(m, 10);
            Bytes data{m[6], m[7], m[8], m[9], static_cast<uint8_t>(n)};
            const Bytes bytes = slice(u.memory, a32, n);
            data.insert(data.end(), bytes.begin(), bytes.end());
            send(u, AnswerMsg(u.id, code, data));
            return;
        }
        case 26: {
            const size_t n = at(m, 10);
            // A zero-length write counts as a page commit: it is recorded and answered with 7
            // unless commitFails is set.
            if (n == 0) {
                u.commits.push_back(a32);
                if (!u.commitFails)
                    send(u, AnswerMsg(u.id, 7));
                return;
            }
            for (size_t i = 0; i < n && a32 + i < u.memory.size(); ++i)
                u.memory[a32 + i] = m[11 + i];
            send(u, AnswerMsg(u.id, 7));
            return;
        }
        case 9:
            // The type query answers code 10 with the type little-endian, so 47 gives {47, 0}.
            send(u, AnswerMsg(u.id, 10, {static_cast<uint8_t>(u.type), static_cast<uint8_t>(u.type >> 8)}));
            return;
        case 11:
        case 2:
            send(u, AnswerMsg(u.id, 7));
            return;
        // Any other code gets no answer.
        default:
            return;
        }
    }

    void moveTo(ScriptedUnit& u, uint8_t id) {
        // The map stays keyed by the current id; a unit already holding the new id is displaced
        // from it.
        units.erase(u.id);
        u.id = id;
        units[id] = &u;
    }
};

} // namespace vesk::test
