/*
 * Builds filtered waits and a send-and-retry request on top of Bus::WaitMessage and
 * Bus::WaitAnswer. waitWhere turns one overall deadline into repeated inner waits: each inner wait
 * gets only the time still left, and a message the filter rejects just starts the next one.
 * RequestAnswer sends, runs one filtered answer wait per send, and maps the outcome to a Bus
 * result code.
 */
#include "link/BusWaitHelpers.h"

namespace vesk {

namespace {
template <class Wait>
bool waitWhere(Bus& bus, int timeoutMs, Reply& message, const MessageFilter& accept, Wait wait) {
    Clock& clock = bus.link().clock();
    // The deadline is fixed once, so rejected messages do not extend the total: timeoutMs 300 with
    // a rejection after 120 ms leaves 180 ms for the next wait.
    const int64_t end = clock.nowMs() + timeoutMs;
    bool first = true;
    for (;;) {
        const int64_t remaining = end - clock.nowMs();
        if (remaining <= 0 || !wait(static_cast<int>(remaining), first))
            return false;
        // An empty filter takes the first message the inner wait matched.
        if (!accept || accept(message))
            return true;
        first = false;
    }
}
} // namespace

bool WaitMessageWhere(Bus& bus, int type, int unit, int timeoutMs, Reply& message,
                      const MessageFilter& accept) {
    return waitWhere(bus, timeoutMs, message, accept,
                     [&](int remaining, bool) { return bus.WaitMessage(type, unit, remaining, message); });
}

bool WaitAnswerWhere(Bus& bus, int code, int unit, int timeoutMs, Reply& answer, bool pollFirst,
                     const MessageFilter& accept) {
    // After a dropped answer the wait itself has polled again, so only the first wait polls first.
    return waitWhere(bus, timeoutMs, answer, accept, [&](int remaining, bool first) {
        return bus.WaitAnswer(code, unit, remaining, answer, pollFirst && first);
    });
}

int RequestAnswer(Bus& bus, std::span<const uint8_t> message, uint8_t x, int code, int unit, int timeoutMs,
                  int sends, Reply& answer, const MessageFilter& accept) {
    Link& link = bus.link();
    if (!link.ready())
        return BusNotReady;
    link.clearError();
    for (int attempt = 0; attempt < sends; ++attempt) {
        bus.SendBusMessage(message, x);
        if (WaitAnswerWhere(bus, code, unit, timeoutMs, answer, true, accept))
            return BusOk;
        if (!link.ready())
            return BusNotReady;
    }
    answer.clear();
    // The line-D short is consulted only after every send failed, and it outranks a plain missing
    // answer.
    return bus.ShortOnLineD() ? BusShortOnLineD : BusNoAnswer;
}

} // namespace vesk
