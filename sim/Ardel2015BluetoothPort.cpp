/*
 * Turns the Bluetooth module's text lines into bus messages for the controller, and its replies
 * back into text. Incoming bytes collect in rx_, and scan() cuts complete, well-formed messages
 * out of it and delivers them. dropLine() and skipping_ throw away bad lines, even ones split
 * across several reads. A silence timer empties the buffer when a line stays unfinished. The
 * shared BluetoothLinkBehaviour supplies the reply format, the delay and the counted faults.
 */
#include "sim/Ardel2015BluetoothPort.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace vesk::sim {

namespace {

constexpr int kSilenceTimer = 1;
constexpr char kPrefix[] = "Message:";
constexpr size_t kPrefixLength = 8;

// Turns two hexadecimal digits of either case into one byte; for example '3','f' gives 3*16+15 =
// 63, and any other character gives no value.
std::optional<uint8_t> hexByte(char hi, char lo) {
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    const int h = nibble(hi), l = nibble(lo);
    if (h < 0 || l < 0)
        return std::nullopt;
    return static_cast<uint8_t>(h * 16 + l);
}

bool lineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

Ardel2015BluetoothPort::Ardel2015BluetoothPort(std::shared_ptr<Ardel2015Controller> controller,
                                               std::shared_ptr<BluetoothLinkBehaviour> behaviour)
    : ArdelDirectPort(std::move(controller)), behaviour_(std::move(behaviour)) {}

// Writes the prefix, two upper-case digits per byte and the end character, so {0x1A, 0xFF} gives
// "Message:1AFF" followed by lineEnd.
Bytes Ardel2015BluetoothPort::encodeText(const Bytes& msg, char end, bool prefix) {
    static constexpr char digits[] = "0123456789ABCDEF";
    Bytes out;
    out.reserve(kPrefixLength + 2 * msg.size() + 1);
    if (prefix)
        std::copy_n(kPrefix, kPrefixLength, std::back_inserter(out));
    for (uint8_t b : msg) {
        out.push_back(static_cast<uint8_t>(digits[b >> 4]));
        out.push_back(static_cast<uint8_t>(digits[b & 0x0F]));
    }
    out.push_back(static_cast<uint8_t>(end));
    return out;
}

Bytes Ardel2015BluetoothPort::encode(const Bytes& msg) {
    bool prefix = true;
    // Each reply sent without the prefix uses up one of the counted faults.
    if (behaviour_->repliesWithoutPrefix > 0) {
        --behaviour_->repliesWithoutPrefix;
        prefix = false;
    }
    return encodeText(msg, behaviour_->lineEnd, prefix);
}

void Ardel2015BluetoothPort::onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) {
    rx_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    scan();
    // With nothing pending the timer is cancelled; otherwise each arrival pushes the deadline out
    // again, so only a full silenceDropMs without bytes lets onTimer forget the partial line.
    if (rx_.empty() && !skipping_)
        cancelTimer(kSilenceTimer);
    else
        setTimer(kSilenceTimer, nowMs + behaviour_->silenceDropMs);
}

void Ardel2015BluetoothPort::onTimer(int, int64_t) {
    rx_.clear();
    skipping_ = false;
}

void Ardel2015BluetoothPort::dropLine() {
    const size_t end = rx_.find_first_of("\r\n");
    // With no line end yet, the rest of this line may still come, so skipping_ carries the discard
    // over into later reads.
    if (end == std::string::npos) {
        rx_.clear();
        skipping_ = true;
    } else {
        rx_.erase(0, end + 1);
    }
}

void Ardel2015BluetoothPort::scan() {
    for (;;) {
        if (skipping_) {
            const size_t end = rx_.find_first_of("\r\n");
            if (end == std::string::npos) {
                rx_.clear();
                return;
            }
            rx_.erase(0, end + 1);
            skipping_ = false;
        }
        size_t start = 0;
        while (start < rx_.size() && lineEnd(rx_[start]))
            ++start;
        rx_.erase(0, start);
        if (rx_.empty())
            return;

        // The prefix, as far as it has come.
        const size_t prefixIn = std::min(rx_.size(), kPrefixLength);
        // A partial prefix is compared only as far as it has arrived, so "Mess" waits for more
        // while "Mx" drops the line.
        if (rx_.compare(0, prefixIn, kPrefix, prefixIn) != 0) {
            dropLine();
            continue;
        }
        if (rx_.size() < kPrefixLength + 8)
            return;
        const auto length = hexByte(rx_[kPrefixLength + 6], rx_[kPrefixLength + 7]);
        if (!length || *length < kMinMessage) {
            dropLine();
            continue;
        }
        // The length byte is the fourth message byte (digits 6 and 7 after the prefix); a length
        // of 12 needs 8 + 24 = 32 characters.
        const size_t needed = kPrefixLength + 2 * size_t{*length};
        if (rx_.size() < needed) {
            if (rx_.find_first_of("\r\n") != std::string::npos)
                dropLine(); // the line ended early
            return;
        }
        Bytes msg;
        msg.reserve(*length);
        for (size_t i = kPrefixLength; i < needed; i += 2) {
            const auto b = hexByte(rx_[i], rx_[i + 1]);
            if (!b)
                break;
            msg.push_back(*b);
        }
        rx_.erase(0, needed);
        // A bad message is forgotten; whatever follows it is looked at afresh.
        if (msg.size() != *length || !isWellFormed(msg))
            continue;
        if (behaviour_->dropAfterRequests >= 0 && requests_ >= behaviour_->dropAfterRequests) {
            // The module goes away in the middle of the exchange; the fault strikes once.
            behaviour_->dropAfterRequests = -1;
            ++behaviour_->drops;
            pulled = true;
            rx_.clear();
            return;
        }
        ++requests_;
        deliver(msg);
    }
}

} // namespace vesk::sim
