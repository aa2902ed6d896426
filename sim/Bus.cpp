#include "sim/Bus.h"

#include "sim/Installation.h"

#include <algorithm>

namespace vesk::sim {

Bus::Bus(Installation& installation, SimEndpoint& driver, BusListener& listener)
    : installation_(installation), driver_(driver), listener_(listener) {}

int Bus::airtimeMs(size_t bytes) const {
    const int64_t baud = std::max(installation_.behaviour.busBaud, 1);
    return static_cast<int>((static_cast<int64_t>(bytes) * 10 * 1000 + baud - 1) / baud);
}

void Bus::transmit(UnitFirmware& from, Bytes msg, int delayMs) {
    // A unit cannot drive a short-circuited line: what it sends is lost.
    if (installation_.shortOnLineD)
        return;
    put(std::move(msg), &from, now() + std::max(delayMs, 0), nullptr);
}

void Bus::after(int delayMs, std::function<void()> action) {
    driver_.post(now() + std::max(delayMs, 0), std::move(action));
}

bool Bus::send(Bytes msg, int delayMs, int64_t* endsAt) {
    if (installation_.shortOnLineD)
        return false;
    put(std::move(msg), nullptr, now() + std::max(delayMs, 0), endsAt);
    return true;
}

void Bus::put(Bytes msg, const UnitFirmware* from, int64_t earliest, int64_t* endsAt) {
    // The line carries one message at a time; later ones wait until it is free.
    const int64_t start = std::max(earliest, freeAt_);
    const int64_t end = start + airtimeMs(msg.size());
    freeAt_ = end;
    if (endsAt)
        *endsAt = end;
    driver_.post(end, [this, msg = std::move(msg), from] { deliver(msg, from); });
}

void Bus::deliver(const Bytes& msg, const UnitFirmware* from) {
    if (msg.size() < 2)
        return;
    // Take the receivers first: a unit may change its ID while handling the message.
    std::vector<UnitFirmware*> receivers;
    for (const auto& u : installation_.units())
        if (u.get() != from && u->id() == msg[1])
            receivers.push_back(u.get());
    for (UnitFirmware* u : receivers)
        u->receive(msg, *this);
    if (from)
        listener_.heard(msg, from);
}

} // namespace vesk::sim
