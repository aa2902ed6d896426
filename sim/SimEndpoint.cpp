#include "sim/SimEndpoint.h"

#include <algorithm>

namespace vesk::sim {

void SimEndpoint::fromHost(std::span<const uint8_t> bytes, int64_t nowMs) {
    runUntil(nowMs);
    onHostBytes(bytes, nowMs);
    runUntil(nowMs);
}

void SimEndpoint::runUntil(int64_t nowMs) {
    for (;;) {
        // Timers may schedule output or further timers; run them in time order.
        auto due = std::min_element(timers_.begin(), timers_.end(),
                                    [](const Timer& a, const Timer& b) { return a.at < b.at; });
        if (due == timers_.end() || due->at > nowMs)
            break;
        const Timer t = *due;
        timers_.erase(due);
        onTimer(t.id, t.at);
    }
    while (!scheduled_.empty() && scheduled_.front().at <= nowMs) {
        out_.push_back(scheduled_.front().byte);
        scheduled_.pop_front();
    }
}

std::optional<int64_t> SimEndpoint::nextEvent() const {
    std::optional<int64_t> next;
    if (!scheduled_.empty())
        next = scheduled_.front().at;
    for (const Timer& t : timers_)
        if (!next || t.at < *next)
            next = t.at;
    return next;
}

size_t SimEndpoint::take(std::span<uint8_t> out) {
    size_t n = 0;
    while (n < out.size() && !out_.empty()) {
        out[n++] = out_.front();
        out_.pop_front();
    }
    return n;
}

void SimEndpoint::purgeOutput() { out_.clear(); }

void SimEndpoint::send(std::vector<uint8_t> bytes, int64_t atMs) {
    if (pacedBaud <= 0) {
        // Keep the queue ordered: a later send never overtakes an earlier one.
        const int64_t at = scheduled_.empty() ? atMs : std::max(atMs, scheduled_.back().at);
        for (uint8_t b : bytes)
            scheduled_.push_back({at, b});
        return;
    }
    const int64_t byteUs = 10'000'000LL / pacedBaud;
    int64_t tUs = std::max(atMs * 1000, lastByteAtUs_);
    for (uint8_t b : bytes) {
        tUs += byteUs;
        scheduled_.push_back({(tUs + 999) / 1000, b});
    }
    lastByteAtUs_ = tUs;
}

void SimEndpoint::setTimer(int id, int64_t atMs) {
    cancelTimer(id);
    timers_.push_back({atMs, id});
}

void SimEndpoint::cancelTimer(int id) {
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

} // namespace vesk::sim
