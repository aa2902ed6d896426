#include "link/Bus.h"

#include "base/Interaction.h"

#include <algorithm>
#include <array>

namespace vesk {

namespace {

constexpr int kTextReplyBudgetMs = 200;
constexpr int kMessageBudgetMs = 200;
constexpr int kUnknownReplyMax = 1023;
constexpr int kJunkMax = 1024;
constexpr int kUnknownReply = -1000; // readPayload's word for a code it does not know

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

// Everything read for one reply (the code first), kept for the trace.
class RawReply {
public:
    RawReply(Link& link, uint8_t code) : link_(link) { bytes_[size_++] = code; }

    uint8_t code() const { return bytes_[0]; }
    // Byte i of the payload (after the code); 0 where nothing came.
    uint8_t payload(size_t i) const { return 1 + i < size_ ? bytes_[1 + i] : 0; }
    std::span<const uint8_t> payload(size_t from, size_t n) const {
        return {bytes_.data() + 1 + from, std::min(n, size_ - std::min(size_, 1 + from))};
    }
    size_t payloadSize() const { return size_ - 1; }
    int remainingMs() const { return remainingMs_; }

    // Reads up to count more bytes within budgetMs; how many came.
    size_t read(size_t count, int budgetMs) {
        count = std::min(count, bytes_.size() - size_);
        int n = 0;
        remainingMs_ = link_.readTimed(std::span<uint8_t>(bytes_.data() + size_, count), budgetMs, n);
        size_ += static_cast<size_t>(n);
        return static_cast<size_t>(n);
    }
    size_t readMore(size_t count) { return read(count, remainingMs_); }

    void trace() const { link_.traceReceived(std::span<const uint8_t>(bytes_.data(), size_)); }

private:
    Link& link_;
    std::array<uint8_t, 1 + Reply::kCapacity> bytes_{};
    size_t size_ = 0;
    int remainingMs_ = 0;
};

enum class ShortRead { Kept, EmptiesError };

// A payload of fixed size, handed over without the code. The configurator's one-byte to six-byte
// answers are whole or a sign that the link broke off, which the caller must not take as sticky.
int fixedPayload(Link& link, RawReply& in, Reply& reply, size_t count, int budgetMs, ShortRead shortRead) {
    const size_t n = in.read(count, budgetMs);
    reply.assign(in.payload(0, n));
    if (n < count && shortRead == ShortRead::EmptiesError)
        link.clearError();
    return in.code();
}

// A payload that is read and dropped.
int droppedPayload(Link& link, RawReply& in, Reply& reply, size_t count) {
    fixedPayload(link, in, reply, count, 10, ShortRead::EmptiesError);
    reply.clear();
    return in.code();
}

// A bus message: 4 bytes, then the rest of its own length. The length is the sender's word only: a
// message that is too short or did not arrive whole is dropped.
int busMessage(Link& link, RawReply& in, Reply& reply) {
    if (in.read(4, kMessageBudgetMs) < 4) {
        link.traceNote(QStringLiteral("bus message cut short, dropped"));
        return reply::kNone;
    }
    const size_t n = in.payload(3);
    if (n > 4)
        in.readMore(n - 4);
    if (n < bus::kMinLength || in.payloadSize() < n) {
        link.traceNote(QStringLiteral("bus message with a bad length, dropped"));
        return reply::kNone;
    }
    reply.assign(in.payload(0, n));
    return in.code();
}

// [code, L, L bytes]; L is clamped to the bytes that came.
int countedPayload(RawReply& in, Reply& reply) {
    size_t n = 0;
    if (in.read(1, 20) == 1)
        n = in.readMore(in.payload(0));
    reply.append(in.code());
    reply.append(static_cast<uint8_t>(n));
    reply.append(in.payload(1, n));
    return in.code();
}

// [code, 33 bytes].
int block33(RawReply& in, Reply& reply) {
    const size_t n = in.read(33, 20);
    reply.append(in.code());
    reply.append(in.payload(0, n));
    return in.code();
}

// [code, L, F, data]: L counts only when the flag F says a card is there.
int readerCard(RawReply& in, Reply& reply) {
    const size_t head = in.read(2, 20);
    const uint8_t flag = head == 2 ? in.payload(1) : 0;
    size_t n = 0;
    if (flag != 0)
        n = in.readMore(in.payload(0));
    reply.append(in.code());
    reply.append(static_cast<uint8_t>(n));
    reply.append(flag);
    reply.append(in.payload(2, n));
    return in.code();
}

// The payload of one reply code by the configurator protocol's table; kUnknownReply for a code
// the protocol does not have.
int readPayload(Link& link, RawReply& in, Reply& reply) {
    switch (in.code()) {
    case reply::kDevIdSet:
    case reply::kReceipt:
    case reply::kTransmitting:
    case reply::kMessagePending:
    case reply::kNoMessage:
    case reply::kPollAgain:
    case reply::kIdle:
    case reply::kReset:
        return in.code();
    case reply::kBusMessage:
        return busMessage(link, in, reply);
    case reply::kByte:
        return fixedPayload(link, in, reply, 1, 10, ShortRead::EmptiesError);
    case reply::kSixBytes:
        return fixedPayload(link, in, reply, 6, 10, ShortRead::EmptiesError);
    case reply::kVersion:
        return fixedPayload(link, in, reply, 3, 10, ShortRead::EmptiesError);
    case reply::kCountedData:
    case reply::kSettings:
    case reply::kLineState:
        return countedPayload(in, reply);
    case reply::kBlock33:
        return block33(in, reply);
    case reply::kLineMeasurement:
        return fixedPayload(link, in, reply, 3, 20, ShortRead::Kept);
    case reply::kReaderCard:
        return readerCard(in, reply);
    case reply::kFourBytes:
        return fixedPayload(link, in, reply, 4, 20, ShortRead::Kept);
    case reply::kDropOneByte:
        return droppedPayload(link, in, reply, 1);
    case reply::kDropTwoBytes:
        return droppedPayload(link, in, reply, 2);
    case reply::kScanPosition:
        return fixedPayload(link, in, reply, 2, 20, ShortRead::Kept);
    default:
        return kUnknownReply;
    }
}

} // namespace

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
    RawReply in(*link_, code);
    const int result = readPayload(*link_, in, reply);
    in.trace();
    if (result != kUnknownReply)
        return result;
    reportUnknownReply(code);
    return code;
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

    std::vector<uint8_t> text(textframe::kPrefixLength);
    text[0] = first;
    remaining =
        link_->readTimed(std::span<uint8_t>(text.data() + 1, textframe::kPrefixLength - 1), remaining, got);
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

    if (text.size() < textframe::kPrefixLength || !std::equal(text.begin(), text.end(), textframe::kPrefix))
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
