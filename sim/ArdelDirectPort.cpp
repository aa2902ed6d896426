/*
 * Connects a link to the shared controller. Answers are encoded and scheduled at now plus the
 * delay (clamped to at least 0) plus the link's latency. Incoming messages are logged and passed
 * to the controller. While silent, both directions are dropped.
 */
#include "sim/ArdelDirectPort.h"

#include <algorithm>

namespace vesk::sim {

ArdelDirectPort::ArdelDirectPort(std::shared_ptr<Ardel2015Controller> controller)
    : controller_(std::move(controller)) {}

void ArdelDirectPort::transmit(UnitFirmware&, Bytes msg, int delayMs) {
    if (silent)
        return;
    send(encode(msg), now() + std::max(delayMs, 0) + latencyMs());
}

void ArdelDirectPort::after(int delayMs, std::function<void()> action) {
    post(now() + std::max(delayMs, 0), std::move(action));
}

void ArdelDirectPort::deliver(std::span<const uint8_t> msg) {
    if (silent)
        return;
    received.emplace_back(msg.begin(), msg.end());
    if (received.size() > kKeptMessages)
        received.pop_front();
    controller_->receive(msg, *this);
}

} // namespace vesk::sim
