#pragma once

#include "base/Clock.h"
#include "link/BusCodes.h"
#include "sim/Configurator.h"
#include "sim/Installation.h"
#include "sim/SimTransport.h"
#include "sim/UnitCatalog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vesk::test {

using sim::Bytes;

// Check byte of a bus message: the 8-bit sum of everything before it.
inline Bytes withCheck(Bytes msg) {
    uint8_t sum = 0;
    for (uint8_t b : msg)
        sum = static_cast<uint8_t>(sum + b);
    msg.push_back(sum);
    return msg;
}

// [1, N + 4, 5, X] in front of a bus message.
// "Which type are you?" to a unit.
inline Bytes typeQuery(uint8_t unit) {
    return withCheck({1, unit, 255, 7, 0, 9});
}

inline Bytes busFrame(uint8_t x, const Bytes& msg) {
    Bytes f{frame::kBusMessage, static_cast<uint8_t>(msg.size() + 4), frame::kBusMessageMarker, x};
    f.insert(f.end(), msg.begin(), msg.end());
    return f;
}

// A unit on the shared firmware alone with the memories and traits of a controller (the controllers
// themselves run firmware of their own): for tests of what every unit does with them.
inline sim::UnitFirmware& addPlainController(sim::Installation& inst, int id) {
    constexpr int kControllerType = 50;
    constexpr int kPlainType = 49; // no firmware of its own
    sim::UnitSetup setup;
    setup.id = id;
    setup.type = kPlainType;
    setup.traits = sim::defaultTraits(kControllerType);
    setup.password = inst.factoryPassword();
    setup.version = QDate(2023, 11, 20);
    const sim::UnitLayout layout = sim::defaultLayout(kControllerType);
    setup.eeprom.assign(layout.eeprom, 0);
    setup.memory.assign(layout.memory, 0xFF);
    setup.records.assign(layout.records, 0);
    setup.config.assign(layout.config, 0);
    sim::fillFactoryImages(setup, inst.factoryCodeTable());
    return inst.add(std::move(setup));
}

// One reply of the configurator: its code and payload.
struct Reply {
    uint8_t code = 0;
    Bytes payload;
    bool operator==(const Reply&) const = default;
};

// The PC's side of a simulated configurator: raw frames in, raw replies out, virtual time.
struct SimHarness {
    VirtualClock clock;
    std::shared_ptr<sim::Installation> installation;
    std::shared_ptr<sim::Configurator> configurator;
    std::unique_ptr<sim::SimTransport> link;

    explicit SimHarness(std::shared_ptr<sim::Installation> inst = std::make_shared<sim::Installation>())
        : installation(std::move(inst)) {
        configurator = std::make_shared<sim::Configurator>(installation);
        link = std::make_unique<sim::SimTransport>(configurator, clock);
    }

    void write(const Bytes& frame) {
        size_t sent = 0;
        ASSERT_EQ(link->write(frame, sent), FtStatus::Ok);
        ASSERT_EQ(sent, frame.size());
    }

    // Everything that arrives within ms from now.
    Bytes readFor(int ms) {
        const int64_t end = clock.nowMs() + ms;
        Bytes out;
        while (clock.nowMs() < end) {
            link->waitReadable(static_cast<int>(end - clock.nowMs()));
            uint8_t buf[512];
            size_t got = 0;
            link->read(buf, got);
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }

    Bytes exchange(const Bytes& frame, int ms = 20) {
        write(frame);
        return readFor(ms);
    }

    // The next reply within ms, split by the payload lengths the configurator uses.
    std::optional<Reply> nextReply(int ms = 300) {
        const int64_t end = clock.nowMs() + ms;
        Bytes code = readExactly(1, end);
        if (code.empty())
            return std::nullopt;
        Reply r{code[0], {}};
        switch (r.code) {
        case 5: {
            r.payload = readExactly(4, end);
            if (r.payload.size() == 4 && r.payload[3] > 4) {
                const Bytes rest = readExactly(r.payload[3] - 4u, end);
                r.payload.insert(r.payload.end(), rest.begin(), rest.end());
            }
            break;
        }
        case 10:
        case 16:
            r.payload = readExactly(3, end);
            break;
        case 27:
            r.payload = readExactly(2, end);
            break;
        case 15:
        case 17: {
            r.payload = readExactly(1, end);
            if (!r.payload.empty()) {
                const Bytes rest = readExactly(r.payload[0], end);
                r.payload.insert(r.payload.end(), rest.begin(), rest.end());
            }
            break;
        }
        case 23: {
            r.payload = readExactly(2, end);
            if (r.payload.size() == 2 && r.payload[1] != 0) {
                const Bytes rest = readExactly(r.payload[0], end);
                r.payload.insert(r.payload.end(), rest.begin(), rest.end());
            }
            break;
        }
        default:
            break;
        }
        return r;
    }

    // What the program's wait loop does: poll on 4/7, receipt and poll after each message,
    // until a bus message of the given type arrives (0: any) or ms pass.
    std::optional<Bytes> awaitMessage(uint8_t type, int ms = 300, bool pollFirst = true) {
        const int64_t end = clock.nowMs() + ms;
        bool outstanding = false;
        if (pollFirst) {
            write({2, 2});
            outstanding = true;
        }
        while (clock.nowMs() < end) {
            const auto r = nextReply(static_cast<int>(end - clock.nowMs()));
            if (!r)
                break;
            if ((r->code == 4 || r->code == 7) && !outstanding) {
                write({2, 2});
                outstanding = true;
            } else if (r->code == 6) {
                outstanding = false;
            } else if (r->code == 5) {
                write({3, 2});
                if (type == 0 || r->payload[0] == type)
                    return r->payload;
                write({2, 2});
                outstanding = true;
            }
        }
        return std::nullopt;
    }

private:
    Bytes readExactly(size_t n, int64_t end) {
        Bytes out;
        while (out.size() < n) {
            uint8_t buf[1];
            size_t got = 0;
            link->read(buf, got);
            if (got) {
                out.push_back(buf[0]);
                continue;
            }
            if (clock.nowMs() >= end || !link->waitReadable(static_cast<int>(end - clock.nowMs())))
                break;
        }
        return out;
    }
};

} // namespace vesk::test
