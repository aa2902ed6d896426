#pragma once

#include "link/Bus.h"

#include <functional>
#include <span>

namespace vesk {

using MessageFilter = std::function<bool(const Reply&)>;

// Waits up to timeoutMs in all for a message of `type` from `unit` that `accept` takes; messages
// it does not take (another code, a stale answer) are dropped and the wait goes on.
bool WaitMessageWhere(Bus& bus, int type, int unit, int timeoutMs, Reply& message,
                      const MessageFilter& accept);
// The same for answers (type 7) with the code (0: any).
bool WaitAnswerWhere(Bus& bus, int code, int unit, int timeoutMs, Reply& answer, bool pollFirst,
                     const MessageFilter& accept);

// One request with its retries: up to `sends` sends of the complete message behind header X, each
// waiting timeoutMs for an answer with the code from `unit` that `accept` takes. BusOk, or
// BusNotReady / BusNoAnswer / BusShortOnLineD.
int RequestAnswer(Bus& bus, std::span<const uint8_t> message, uint8_t x, int code, int unit, int timeoutMs,
                  int sends, Reply& answer, const MessageFilter& accept);

} // namespace vesk
