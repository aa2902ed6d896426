/*
 * Waits on the configurator link for replies and bus messages, each in a loop that reads one reply
 * with PrectiPrikaz, feeds it to updateShortOnLineD and either returns on a match or goes on until
 * its limit runs out. When no reply is waiting (a negative code), idle blocks on the link for the
 * time left, and a link that is not ready ends the wait at once. A busy message from a unit can
 * stretch the limit to the time it names. WaitMessage and WaitAnswer differ only in the match they
 * hand to waitMessages.
 */
#include "link/Bus.h"

#include <algorithm>

namespace vesk {

// The waits block on the link between replies instead of spinning. The configurator hands
// over bus messages only when polled: a poll [2, 2] is answered by a message (reply 5) or by
// reply 6 (nothing); replies 4 and 7 say that something may be waiting, so they are polled
// for unless a poll is still outstanding.

bool Bus::idle(int64_t remainingMs) {
    // A pulled adapter cannot deliver anything; waiting out the time-out would only stall.
    if (!link_->ready())
        return false;
    // The remaining time is clamped into int range, and a negative remainder is passed as 0.
    link_->waitReadable(static_cast<int>(std::clamp<int64_t>(remainingMs, 0, 1 << 30)));
    return true;
}

bool Bus::WaitReply(int code, int timeoutMs, Reply& reply) {
    Clock& clock = link_->clock();
    const bool text = textMode();
    // A directly attached reader has no configurator: only the receipt has a stand-in, the
    // reader's acknowledgement message.
    if (text && code != reply::kReceipt)
        return true;
    // limit counts from start; a busy message with a larger byte 5 raises it, e.g. timeoutMs 50
    // and a busy value of 120 keep reading until 120 ms after start.
    const int64_t start = clock.nowMs();
    int64_t limit = timeoutMs;
    Reply r;
    while (clock.nowMs() - start < limit) {
        const int got = PrectiPrikaz(r);
        updateShortOnLineD(got, r);
        if (text) {
            if (got == reply::kBusMessage && r.type() == bus::kTypeAck) {
                reply = r;
                return true;
            }
        } else if (got == code) {
            reply = r;
            return true;
        }
        if (got == reply::kBusMessage && r.type() == bus::kTypeBusy && r[5] > limit)
            limit = r[5];
        // Only an empty read blocks; after any reply, matched or not, the next read follows at
        // once.
        if (got < 0 && !idle(limit - (clock.nowMs() - start)))
            return false;
    }
    return false;
}

bool Bus::waitMessages(const std::function<bool(const Reply&)>& matches, int timeoutMs, Reply& message,
                       bool pollFirst) {
    Clock& clock = link_->clock();
    link_->clearError();
    // Spins in 1 ms steps until everything queued for sending has gone out; a link error meanwhile
    // ends the wait before any poll.
    while (link_->error().isEmpty() && link_->txCount() > 0)
        clock.sleepMs(1);
    if (!link_->error().isEmpty())
        return false;

    const bool binary = !textMode();
    bool pollOutstanding = false;
    if (pollFirst && binary) {
        SendPoll();
        pollOutstanding = true;
    }
    // Reset here so the flag reflects only what updateShortOnLineD sees during this wait.
    shortOnLineD_ = false;
    int64_t start = clock.nowMs();
    int64_t limit = timeoutMs;
    Reply r;
    while (clock.nowMs() - start < limit) {
        const int code = PrectiPrikaz(r);
        updateShortOnLineD(code, r);
        const int64_t elapsed = clock.nowMs() - start;
        if (code == reply::kBusMessage) {
            // In binary mode every bus message gets a receipt, including those not taken.
            if (binary)
                SendReceipt();
            if (matches(r)) {
                message = r;
                return true;
            }
            // A busy unit says how much longer it needs.
            if (r.type() == bus::kTypeBusy && limit - elapsed < r[5]) {
                // The window restarts only when the busy time exceeds what is left: limit 200,
                // elapsed 150, busy 100 gives 50 < 100, so 100 ms more.
                start = clock.nowMs();
                limit = r[5];
            }
            if (binary) {
                SendPoll();
                pollOutstanding = true;
            }
        } else if ((code == reply::kMessagePending || code == reply::kPollAgain) && !pollOutstanding) {
            if (binary)
                SendPoll();
            pollOutstanding = true;
            // Something arrived at the last moment: give it time to be fetched.
            if (code == reply::kMessagePending && elapsed > limit - 10) {
                // E.g. limit 200 and reply 4 at 195 ms: 195 > 190, so a fresh 20 ms window starts.
                start = clock.nowMs();
                limit = 20;
            }
        } else if (code == reply::kNoMessage) {
            // Reply 6 settles the poll, so a later reply 4 or 7 may send a new one.
            pollOutstanding = false;
        } else if (code < 0) {
            if (!idle(limit - elapsed))
                return false;
        }
    }
    return false;
}

bool Bus::WaitMessage(int type, int unit, int timeoutMs, Reply& message) {
    const bool text = textMode();
    auto matches = [&](const Reply& m) {
        // Type 0 takes any type but busy; in text mode the source is not checked.
        const bool typeOk = m.type() == type || (type == 0 && m.type() != bus::kTypeBusy);
        return typeOk && (m.source() == unit || unit == 0 || text);
    };
    // Polls first only when the time-out exceeds 5 ms.
    return waitMessages(matches, timeoutMs, message, timeoutMs > 5);
}

bool Bus::WaitAnswer(int code, int unit, int timeoutMs, Reply& message, bool pollFirst) {
    const bool text = textMode();
    auto matches = [&](const Reply& m) {
        return m.type() == bus::kTypeAnswer && (m.source() == unit || unit == 0 || text) &&
               (m.code() == code || code == 0);
    };
    return waitMessages(matches, timeoutMs, message, pollFirst);
}

bool Bus::WaitAck(int timeoutMs, std::span<const uint8_t> sent) {
    Clock& clock = link_->clock();
    if (sent.size() < 4)
        return false;
    // The length byte is clamped to the frame size, so sentCheck is the last byte the length
    // covers, or the last byte sent if it claims more.
    const size_t n = std::min<size_t>(sent[3], sent.size());
    if (n < 1)
        return false;
    const uint8_t sentType = sent[0];
    const uint8_t sentCheck = sent[n - 1];
    shortOnLineD_ = false;
    int64_t start = clock.nowMs();
    int64_t limit = timeoutMs;
    Reply r;
    while (clock.nowMs() - start < limit) {
        const int code = PrectiPrikaz(r);
        updateShortOnLineD(code, r);
        const int64_t elapsed = clock.nowMs() - start;
        // An ack matches only when byte 5 echoes the sent type and byte 6 the sent frame's last
        // byte.
        if (code == reply::kBusMessage) {
            if (r.type() == bus::kTypeAck && r[5] == sentType && r[6] == sentCheck)
                return true;
            if (r.type() == bus::kTypeBusy && limit - elapsed < r[5]) {
                start = clock.nowMs();
                limit = r[5];
            }
        } else if (code < 0) {
            if (!idle(limit - elapsed))
                return false;
        }
    }
    return false;
}

bool Bus::ListenBus(int type, int unit, Reply& message) {
    Clock& clock = link_->clock();
    const bool binary = !textMode();
    bool pollOutstanding = false;
    if (binary) {
        SendMonitorPoll();
        pollOutstanding = true;
    }
    // Without a time-out the loop runs while replies keep coming: it ends at "nothing more"
    // (reply 6) or when nothing is waiting.
    int64_t start = clock.nowMs();
    // limit stays 0 until a busy message arrives; while it is 0, running() goes by the last code
    // instead of by time.
    int64_t limit = 0;
    int last = 0;
    auto running = [&]() {
        if (limit > 0)
            return clock.nowMs() - start < limit;
        // The starting value 0 of last lets the first read happen; a negative code or reply 6 then
        // stops the loop.
        return last >= 0 && last != reply::kNoMessage;
    };
    Reply r;
    while (running()) {
        const int code = PrectiPrikaz(r);
        last = code;
        updateShortOnLineD(code, r);
        const int64_t elapsed = clock.nowMs() - start;
        if (code == reply::kBusMessage) {
            const bool typeOk = r.type() == type || (type == 0 && r.type() != bus::kTypeBusy);
            if (typeOk && (r.source() == unit || unit == 0 || !binary)) {
                message = r;
                return true;
            }
            if (r.type() == bus::kTypeBusy) {
                start = clock.nowMs();
                // Unlike waitMessages, any busy message restarts the window with its own time.
                limit = r[5];
            }
            if (binary) {
                SendMonitorPoll();
                pollOutstanding = true;
            }
        } else if ((code == reply::kMessagePending || code == reply::kPollAgain) && !pollOutstanding) {
            if (binary)
                SendMonitorPoll();
            pollOutstanding = true;
            if (code == reply::kMessagePending && elapsed > limit - 10) {
                start = clock.nowMs();
                limit = 20;
            }
        } else if (code == reply::kNoMessage) {
            pollOutstanding = false;
        } else if (code < 0 && limit > 0) {
            // Without a limit an empty read never blocks; running() ends the loop instead.
            if (!idle(limit - elapsed))
                return false;
        }
    }
    return false;
}

} // namespace vesk
