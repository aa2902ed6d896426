#include "link/Bus.h"

#include "base/Interaction.h"

#include <algorithm>
#include <array>

namespace vesk {

namespace {

constexpr char kTextPrefix[] = "Message:";
constexpr int kTextPrefixLength = 8;
constexpr int kTextReplyBudgetMs = 200;
constexpr int kMessageBudgetMs = 200;
constexpr int kUnknownReplyMax = 1023;
constexpr int kJunkMax = 1024;

int hexDigit(uint8_t c) {
    // The reader sends upper-case digits only; anything else means the text is damaged.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool decodeHex(std::span<const uint8_t> text, std::vector<uint8_t>& out) {
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

} // namespace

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
    if (frame[0] != 1 || frame.size() < 4 + 4)
        return false;
    return sendText(frame.subspan(4));
}

bool Bus::sendText(std::span<const uint8_t> message) {
    if (message.size() < 4)
        return false;
    const size_t n = std::min<size_t>(message[3], message.size());
    static constexpr char digits[] = "0123456789ABCDEF";
    std::vector<uint8_t> text(kTextPrefix, kTextPrefix + kTextPrefixLength);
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

int Bus::PrectiPrikaz(Reply& reply) {
    reply.clear();
    if (textMode())
        return readTextReply(reply);
    if (link_->rxCount() == 0)
        return reply::kNone;

    uint8_t code = 0;
    int got = 0;
    link_->readTimed(std::span<uint8_t>(&code, 1), 0, got);
    if (got != 1)
        return reply::kNone;

    // Everything read for this reply, for the trace.
    std::array<uint8_t, 1 + Reply::kCapacity> raw{};
    size_t rawSize = 0;
    raw[rawSize++] = code;
    auto readInto = [&](size_t count, int budget, int& remaining) {
        count = std::min(count, raw.size() - rawSize);
        int n = 0;
        remaining = link_->readTimed(std::span<uint8_t>(raw.data() + rawSize, count), budget, n);
        rawSize += static_cast<size_t>(n);
        return static_cast<size_t>(n);
    };
    auto traced = [&](int result) {
        link_->traceReceived(std::span<const uint8_t>(raw.data(), rawSize));
        return result;
    };
    // Payloads of fixed size, handed over without the code.
    auto fixed = [&](size_t count, int budget, bool shortEmptiesError) {
        int remaining = 0;
        const size_t n = readInto(count, budget, remaining);
        reply.assign(std::span<const uint8_t>(raw.data() + 1, n));
        if (n < count && shortEmptiesError)
            link_->clearError();
        return traced(code);
    };
    int remaining = 0;

    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 12:
    case 255:
        return traced(code);
    case 5: {
        // A bus message: 4 bytes, then the rest of its own length. The length is the sender's
        // word only: a message that is too short or did not arrive whole is dropped.
        const size_t head = readInto(4, kMessageBudgetMs, remaining);
        if (head < 4) {
            link_->traceNote(QStringLiteral("bus message cut short, dropped"));
            return traced(reply::kNone);
        }
        const size_t n = raw[1 + 3];
        if (n > 4)
            readInto(n - 4, remaining, remaining);
        if (n < bus::kMinLength || rawSize < 1 + n) {
            link_->traceNote(QStringLiteral("bus message with a bad length, dropped"));
            return traced(reply::kNone);
        }
        reply.assign(std::span<const uint8_t>(raw.data() + 1, n));
        return traced(code);
    }
    case 8:
        return fixed(1, 10, true);
    case 9:
        return fixed(6, 10, true);
    case 10:
        return fixed(3, 10, true);
    case 11:
    case 15:
    case 17: {
        // [code, L, L bytes]; L is clamped to the bytes that came.
        const size_t hasLength = readInto(1, 20, remaining);
        size_t n = 0;
        if (hasLength == 1)
            n = readInto(raw[1], remaining, remaining);
        reply.append(code);
        reply.append(static_cast<uint8_t>(n));
        reply.append(std::span<const uint8_t>(raw.data() + 2, n));
        return traced(code);
    }
    case 13: {
        const size_t n = readInto(33, 20, remaining);
        reply.append(code);
        reply.append(std::span<const uint8_t>(raw.data() + 1, n));
        return traced(code);
    }
    case 16:
        return fixed(3, 20, false);
    case 23: {
        // [code, L, F, data]: L counts only when the flag F says a card is there.
        const size_t head = readInto(2, 20, remaining);
        const uint8_t flag = head == 2 ? raw[2] : 0;
        size_t n = 0;
        if (flag != 0)
            n = readInto(raw[1], remaining, remaining);
        reply.append(code);
        reply.append(static_cast<uint8_t>(n));
        reply.append(flag);
        reply.append(std::span<const uint8_t>(raw.data() + 3, n));
        return traced(code);
    }
    case 24:
        return fixed(4, 20, false);
    case 25:
        fixed(1, 10, true);
        reply.clear();
        return code;
    case 26:
        fixed(2, 10, true);
        reply.clear();
        return code;
    case 27:
        return fixed(2, 20, false);
    default:
        traced(code);
        reportUnknownReply(code);
        return code;
    }
}

void Bus::reportUnknownReply(int code) {
    link_->clock().sleepMs(100);
    std::vector<uint8_t> rest(kUnknownReplyMax);
    const size_t waiting = std::min<size_t>(link_->rxCount(), rest.size());
    int got = 0;
    link_->readTimed(std::span<uint8_t>(rest.data(), waiting), 0, got);
    rest.resize(static_cast<size_t>(got));
    if (!rest.empty())
        link_->traceReceived(rest);
    QString text = QStringLiteral("Neznámá odpověď (vnitřní chyba):Hardware/PrectiPrikaz:");
    text += QStringLiteral(" %1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
    for (uint8_t b : rest)
        text += QStringLiteral(" %1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    ui_->showError(text);
    link_->purge();
}

int Bus::readTextReply(Reply& reply) {
    if (link_->rxCount() == 0)
        return reply::kNone;
    // A line end left over from the previous message is not the start of a new one.
    uint8_t first = 0;
    int got = 0;
    int remaining = kTextReplyBudgetMs;
    do {
        remaining = link_->readTimed(std::span<uint8_t>(&first, 1), remaining, got);
    } while (got == 1 && (first == '\r' || first == '\n') && link_->rxCount() > 0);
    if (got != 1 || first == '\r' || first == '\n')
        return reply::kNone;

    std::vector<uint8_t> text(kTextPrefixLength);
    text[0] = first;
    remaining = link_->readTimed(std::span<uint8_t>(text.data() + 1, kTextPrefixLength - 1), remaining, got);
    text.resize(1 + static_cast<size_t>(got));

    auto dropRest = [&]() {
        std::vector<uint8_t> junk(kJunkMax);
        int n = 0;
        link_->readTimed(std::span<uint8_t>(junk), remaining, n);
        text.insert(text.end(), junk.begin(), junk.begin() + n);
        link_->traceReceived(text);
        link_->traceNote(QStringLiteral("text reply dropped"));
        return reply::kNone;
    };

    if (text.size() < kTextPrefixLength || !std::equal(text.begin(), text.end(), kTextPrefix))
        return dropRest();

    std::vector<uint8_t> head(8);
    remaining = link_->readTimed(std::span<uint8_t>(head), remaining, got);
    text.insert(text.end(), head.begin(), head.begin() + got);
    std::vector<uint8_t> message;
    if (got < 8 || !decodeHex(head, message)) {
        link_->traceReceived(text);
        return reply::kNone;
    }
    const size_t n = message[3];
    if (n < bus::kMinLength)
        return dropRest();
    std::vector<uint8_t> body(2 * (n - 4));
    remaining = link_->readTimed(std::span<uint8_t>(body), remaining, got);
    text.insert(text.end(), body.begin(), body.begin() + got);
    link_->traceReceived(text);
    if (static_cast<size_t>(got) < body.size() || !decodeHex(body, message))
        return reply::kNone;
    reply.assign(message);
    return reply::kBusMessage;
}

} // namespace vesk
