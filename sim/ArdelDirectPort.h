#pragma once

#include "sim/Ardel2015Controller.h"
#include "sim/SimEndpoint.h"

#include <deque>
#include <memory>

namespace vesk::sim {

// One of an Ardel 2015 controller's own links (its USB port, a Bluetooth connection): the
// endpoint the PC talks to and, for the controller, a UnitPort (direct()) on which it answers
// whatever destination the PC wrote. Subclasses frame the messages on the wire.
class ArdelDirectPort : public SimEndpoint, public UnitPort {
public:
    // The pointer may share ownership with the installation that holds the controller.
    explicit ArdelDirectPort(std::shared_ptr<Ardel2015Controller> controller);

    Ardel2015Controller& controller() { return *controller_; }

    int64_t now() const override { return SimEndpoint::now(); }
    void transmit(UnitFirmware& from, Bytes msg, int delayMs) override;
    void after(int delayMs, std::function<void()> action) override;
    bool direct() const override { return true; }

    // The well-formed messages the PC sent (the last kKeptMessages), for tests that look at what
    // the program sent.
    static constexpr size_t kKeptMessages = 4096;
    std::deque<Bytes> received;
    // The controller neither hears nor answers on this link (a hung firmware behind the cable).
    bool silent = false;

protected:
    // A complete message from the PC.
    void deliver(std::span<const uint8_t> msg);
    // The wire form of a message from the controller.
    virtual Bytes encode(const Bytes& msg) = 0;
    // Added to every answer's time on this link.
    virtual int latencyMs() const { return 0; }

private:
    std::shared_ptr<Ardel2015Controller> controller_;
};

} // namespace vesk::sim
