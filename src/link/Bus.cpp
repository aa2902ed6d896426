#include "link/Bus.h"

#include "base/Interaction.h"

#include <algorithm>
#include <array>

namespace vesk {

Bus::Bus(Link& link, Interaction& ui) : link_(&link), ui_(&ui) {}

bool Bus::isShortOnLineD(int code, const Reply& reply) {
    // reply = [17, L, data...], zeroed before the read: a missing length or four zero data
    // bytes is how the configurator reports the short.
    if (code != reply::kLineState)
        return false;
    return reply[1] == 0 || (reply[2] == 0 && reply[3] == 0 && reply[4] == 0 && reply[5] == 0);
}

void Bus::updateShortOnLineD(int code, const Reply& reply) {
    if (isShortOnLineD(code, reply))
        shortOnLineD_ = true;
    else if (code >= 0 && code != reply::kNoMessage)
        shortOnLineD_ = false;
}

bool Bus::SendCommand(std::span<const uint8_t> frame) {
    link_->clearError();
    if (frame.size() < 2)
        return false;
    if (!textMode()) {
        const size_t n = std::min<size_t>(frame[1], frame.size());
        return n > 0 && link_->write(frame.first(n)) == static_cast<int>(n);
    }
    // A reader attached directly only understands the bus message itself, as hex text.
    if (frame[0] != frame::kBusMessage || frame.size() < 4 + 4)
        return false;
    return sendText(frame.subspan(4));
}

bool Bus::sendText(std::span<const uint8_t> message) {
    if (message.size() < 4)
        return false;
    const size_t n = std::min<size_t>(message[3], message.size());
    static constexpr char digits[] = "0123456789ABCDEF";
    std::vector<uint8_t> text(textframe::kPrefix, textframe::kPrefix + textframe::kPrefixLength);
    for (size_t i = 0; i < n; ++i) {
        text.push_back(static_cast<uint8_t>(digits[message[i] >> 4]));
        text.push_back(static_cast<uint8_t>(digits[message[i] & 0x0F]));
    }
    text.push_back('\n');
    return link_->write(text) == static_cast<int>(text.size());
}

bool Bus::SendBusMessage(std::span<const uint8_t> message, uint8_t x) {
    // Only a configurator frame's length byte limits the message; text carries up to the bus's
    // own maximum.
    if (textMode() && message.size() <= bus::kMaxLength) {
        link_->clearError();
        return sendText(message);
    }
    const std::vector<uint8_t> frame = WrapBusMessage(message, x);
    if (frame.empty()) {
        link_->traceNote(QStringLiteral("message too long for a configurator frame, not sent"));
        return false;
    }
    return SendCommand(frame);
}

bool Bus::sendFrame(std::initializer_list<uint8_t> frame) {
    return SendCommand(std::span<const uint8_t>(frame.begin(), frame.size()));
}

} // namespace vesk
