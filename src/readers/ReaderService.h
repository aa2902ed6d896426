#pragma once

#include "link/BusMessage.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace vesk {

class DeviceContext;

// The service requests of the readers' service windows: bus command 12 whose byte 6 is the
// sub-command, answered with code 12, the sub-command repeated in byte 6 and the values from byte 7.

// The warning of an unanswered service request: "Nepodařilo se odeslat požadavek".
QString ServiceNoAnswerText();

// Sends [sub-command, data...] and waits `waitMs` for its answer; without one the warning is shown
// when `warn`, and nothing is returned.
std::optional<Reply> ServiceRequest(DeviceContext& ctx, int unit, std::span<const uint8_t> body, int waitMs,
                                    bool warn = true);

// The values an answer carries from byte 7: its length less the header, the repeated sub-command and
// the check byte, clamped to what arrived.
std::span<const uint8_t> ServiceValues(const Reply& answer);

} // namespace vesk
