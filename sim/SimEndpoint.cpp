/*
 * Discrete-event core of the simulated devices. Actions sit in actions_, ordered by time and then
 * posting order, and dueAt_ maps each handle back to its key so cancel() can find it. Output bytes
 * wait in scheduled_ in time order until runUntil() moves the due ones to out_, which take()
 * drains. now_ never moves backwards: it is the time of the action or input being handled.
 */
#include "sim/SimEndpoint.h"

#include <algorithm>

namespace vesk::sim {

void SimEndpoint::fromHost(std::span<const uint8_t> bytes, int64_t nowMs) {
    // Due actions run first, so input at time t sees the state after everything due by t; the
    // second run handles actions the input posted for now.
    runUntil(nowMs);
    now_ = std::max(now_, nowMs);
    onHostBytes(bytes, now_);
    runUntil(nowMs);
}

void SimEndpoint::runUntil(int64_t nowMs) {
    // Actions may post further actions and output; each runs at its own time so that the model
    // does not depend on how often the transport looks.
    while (!actions_.empty() && actions_.begin()->first.first <= nowMs) {
        auto it = actions_.begin();
        const uint64_t handle = it->first.second;
        now_ = std::max(now_, it->first.first);
        // The action is moved out and erased before it runs, so it can post or cancel (its own
        // handle is already gone) without breaking the loop.
        Action action = std::move(it->second);
        actions_.erase(it);
        dueAt_.erase(handle);
        action();
    }
    now_ = std::max(now_, nowMs);
    while (!scheduled_.empty() && scheduled_.front().at <= nowMs) {
        out_.push_back(scheduled_.front().byte);
        scheduled_.pop_front();
    }
}

std::optional<int64_t> SimEndpoint::nextEvent() const {
    std::optional<int64_t> next;
    if (!scheduled_.empty())
        next = scheduled_.front().at;
    if (!actions_.empty() && (!next || actions_.begin()->first.first < *next))
        next = actions_.begin()->first.first;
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

void SimEndpoint::purgeOutput() {
    out_.clear();
}

void SimEndpoint::opened(int64_t nowMs) {
    now_ = std::max(now_, nowMs);
}

uint64_t SimEndpoint::post(int64_t atMs, Action action) {
    // Earlier times are clamped to now_: post(0, a) while handling time 500 runs a at 500, after
    // actions already queued for 500.
    const int64_t at = std::max(atMs, now_);
    const uint64_t handle = nextHandle_++;
    actions_.emplace(Key{at, handle}, std::move(action));
    dueAt_.emplace(handle, at);
    return handle;
}

void SimEndpoint::cancel(uint64_t handle) {
    auto it = dueAt_.find(handle);
    if (it == dueAt_.end())
        return;
    actions_.erase(Key{it->second, handle});
    dueAt_.erase(it);
}

void SimEndpoint::send(std::vector<uint8_t> bytes, int64_t atMs) {
    if (pacedBaud <= 0) {
        // Unpaced bytes never come before bytes already queued: a send at 10 ms after bytes due at
        // 20 ms is due at 20 ms.
        const int64_t at = scheduled_.empty() ? atMs : std::max(atMs, scheduled_.back().at);
        for (uint8_t b : bytes)
            scheduled_.push_back({at, b});
        return;
    }
    // Ten bits per byte: at 9600 baud byteUs is 1041, so three bytes sent at 0 ms are due at 2, 3
    // and 4 ms (1041, 2082, 3123 us rounded up), and lastByteAtUs_ makes later sends queue behind
    // them.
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
    timers_[id] = post(atMs, [this, id] {
        // The timer entry is removed before onTimer(), so onTimer() can set the same id again.
        timers_.erase(id);
        onTimer(id, now_);
    });
}

void SimEndpoint::cancelTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    cancel(it->second);
    timers_.erase(it);
}

} // namespace vesk::sim
