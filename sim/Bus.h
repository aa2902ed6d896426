#pragma once

#include "sim/SimEndpoint.h"
#include "sim/UnitFirmware.h"

namespace vesk::sim {

class Installation;

// Hears what the units put on the bus (the configurator).
class BusListener {
public:
    virtual ~BusListener() = default;
    virtual void heard(const Bytes& msg, const UnitFirmware* from) = 0;
};

// The device bus: one message on the line at a time, each taking its time at the bus speed; a
// message reaches every unit whose ID is its destination when its last byte is through, and the
// listener hears every message a unit sends. Time is the time of the endpoint that drives it.
class Bus final : public UnitPort {
public:
    Bus(Installation& installation, SimEndpoint& driver, BusListener& listener);

    int64_t now() const override { return driver_.now(); }
    void transmit(UnitFirmware& from, Bytes msg, int delayMs) override;
    void after(int delayMs, std::function<void()> action) override;

    // A message from the listener's side, delayMs from now at the earliest. False when line D
    // is short-circuited and nothing can be sent; otherwise endsAt is when its last byte is out.
    bool send(Bytes msg, int delayMs, int64_t* endsAt = nullptr);
    // When the line is free again.
    int64_t freeAt() const { return freeAt_; }
    int airtimeMs(size_t bytes) const;

private:
    void put(Bytes msg, const UnitFirmware* from, int64_t earliest, int64_t* endsAt);
    void deliver(const Bytes& msg, const UnitFirmware* from);

    Installation& installation_;
    SimEndpoint& driver_;
    BusListener& listener_;
    int64_t freeAt_ = 0;
};

} // namespace vesk::sim
