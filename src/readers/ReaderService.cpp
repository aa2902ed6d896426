/*
 * Sends service sub-commands to a unit through the bus pass-through and cuts the value bytes out
 * of the answers. ServiceRequest makes the first body byte the sub-command the answer must repeat,
 * and ServiceValues then skips the answer's header and check byte.
 */
#include "readers/ReaderService.h"

#include "session/DeviceContext.h"

#include <algorithm>

namespace vesk {

QString ServiceNoAnswerText() {
    return QStringLiteral("Nepodařilo se odeslat požadavek");
}

// [1, unit, 255, N, 0, 12, sub, data..., check] -> [7, 255, unit, N, seq, 12, sub, values..., check].
std::optional<Reply> ServiceRequest(DeviceContext& ctx, int unit, std::span<const uint8_t> body, int waitMs,
                                    bool warn) {
    Reply answer;
    // An empty body has no sub-command, so the answer is matched without one; otherwise the answer
    // must repeat body[0].
    const std::optional<uint8_t> sub = body.empty() ? std::nullopt : std::optional<uint8_t>(body[0]);
    if (ctx.bus.SendPassThrough(unit, body, waitMs, answer, PassThroughMatch{sub, std::nullopt}))
        return answer;
    if (warn)
        ctx.ui.showWarning(ServiceNoAnswerText());
    return std::nullopt;
}

std::span<const uint8_t> ServiceValues(const Reply& a) {
    // length() is what the answer claims and size() is what arrived, so the smaller of the two
    // bounds the slice. For example, a length of 12 with 12 bytes received gives n - 8 = 4 values,
    // bytes 7..10.
    const size_t n = std::min<size_t>(a.length(), a.size());
    if (n <= 8)
        return {};
    return a.bytes().subspan(7, n - 8);
}

} // namespace vesk
