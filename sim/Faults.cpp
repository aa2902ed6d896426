/*
 * Applies queued faults to unit answers. apply takes the first fault with a nonzero count that
 * names this unit or 0, lets its skip count of answers through first, then uses up one count
 * (negative counts never run out) and turns the answer into zero, one or two timed emissions,
 * tallying each kind. name and kindFromName map kinds to kNames by index, so kNames must follow
 * the enum's order.
 */
#include "sim/Faults.h"

#include <algorithm>

namespace vesk::sim {

namespace {
constexpr const char* kNames[] = {"drop-answer", "corrupt-check", "busy", "late-answer"};
}

std::vector<Emission> FaultPlan::apply(int unit, Bytes answer, int delayMs) {
    auto it = std::find_if(faults_.begin(), faults_.end(), [unit](const Fault& f) {
        // A fault with count 0 never matches.
        return f.count != 0 && (f.unit == 0 || f.unit == unit);
    });
    if (it == faults_.end())
        return {{std::move(answer), delayMs}};
    // A skipped answer passes unchanged and uses no count.
    if (it->skip > 0) {
        --it->skip;
        return {{std::move(answer), delayMs}};
    }
    // Copied first, because erasing the spent fault invalidates the iterator.
    const Fault f = *it;
    if (it->count > 0 && --it->count == 0)
        faults_.erase(it);
    ++fired_[static_cast<size_t>(f.kind)];

    switch (f.kind) {
    case FaultKind::DropAnswer:
        return {};
    case FaultKind::CorruptCheckByte:
        // The last byte, taken as the check byte, goes up by one and wraps from 255 to 0.
        if (!answer.empty())
            answer.back() = static_cast<uint8_t>(answer.back() + 1);
        return {{std::move(answer), delayMs}};
    case FaultKind::BusyBeforeAnswer: {
        const uint8_t wait = static_cast<uint8_t>(std::clamp(f.ms, 0, 255));
        const MessageView m(answer);
        Bytes busy = makeMessage(MsgBusy, m.dest(), m.src(), 0, wait);
        const int busyAt = delayMs + std::max(f.afterMs, 0);
        // The answer comes inside the announced wait, so only a peer that honours it gets it.
        const int answerAt = busyAt + std::max(wait - 10, wait / 2);
        return {{std::move(busy), busyAt}, {std::move(answer), answerAt}};
    }
    case FaultKind::LateAnswer:
        return {{std::move(answer), delayMs + std::max(f.ms, 0)}};
    }
    // Reached only for a value outside the enum.
    return {{std::move(answer), delayMs}};
}

QString FaultPlan::name(FaultKind kind) {
    return QString::fromLatin1(kNames[static_cast<size_t>(kind)]);
}

std::optional<FaultKind> FaultPlan::kindFromName(const QString& name) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (name == QLatin1String(kNames[i]))
            return static_cast<FaultKind>(i);
    return std::nullopt;
}

} // namespace vesk::sim
