/*
 * Simulates the USB RFID reader on a SimEndpoint. Bytes from the host collect in input_ and are
 * cut into frames whose second byte gives the frame length. Each recognised command is answered
 * after the installation's reply delay. A presented card is stored in the installation's reader
 * setup, sets haveCard_ and is sent at once as the hex text that cardText builds. opened arms a
 * timer that presents the configured card after presentAfterMs, and a partial frame left in input_
 * is dropped when the frame timeout expires.
 */
#include "sim/UsbRfidReader.h"

#include <algorithm>

namespace vesk::sim {

UsbRfidReader::UsbRfidReader(std::shared_ptr<Installation> installation)
    : installation_(std::move(installation)) {}

// The result is always 12 characters. Identifiers shorter than 5 bytes are padded with zeros,
// which leave the XOR unchanged, and longer ones are cut to their first 5. For example, {1, 2, 3,
// 4, 5} gives check 1^2^3^4^5 = 1, so the text is "010203040501".
Bytes UsbRfidReader::cardText(const Bytes& id) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    Bytes text;
    uint8_t check = 0;
    for (size_t i = 0; i < 5; ++i) {
        const uint8_t b = i < id.size() ? id[i] : 0;
        check ^= b;
        text.push_back(static_cast<uint8_t>(kHex[b >> 4]));
        text.push_back(static_cast<uint8_t>(kHex[b & 15]));
    }
    text.push_back(static_cast<uint8_t>(kHex[check >> 4]));
    text.push_back(static_cast<uint8_t>(kHex[check & 15]));
    return text;
}

void UsbRfidReader::presentCard(Bytes id) {
    // The card is stored before it is sent so that a later card command (23) answers with it;
    // haveCard_ stays true from then on.
    installation_->rfidReader.card = std::move(id);
    haveCard_ = true;
    send(cardText(installation_->rfidReader.card), now());
}

void UsbRfidReader::opened(int64_t nowMs) {
    SimEndpoint::opened(nowMs);
    const UsbRfidReaderSetup& setup = installation_->rfidReader;
    // Cancelling first keeps a reopen from leaving an earlier present timer to fire as well. A
    // negative presentAfterMs or an empty card arms no new timer.
    cancel(presentTimer_);
    if (setup.presentAfterMs >= 0 && !setup.card.empty())
        presentTimer_ =
            post(nowMs + setup.presentAfterMs, [this] { presentCard(installation_->rfidReader.card); });
}

void UsbRfidReader::onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) {
    const int delay = installation_->behaviour.replyDelayMs;
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    // Frame layout is [command, length, ...], where length counts both header bytes, so two bytes
    // are needed before the length can be read.
    while (input_.size() >= 2) {
        const size_t length = input_[1];
        // A length below 2 cannot cover its own header, so one byte is dropped to resynchronise on
        // the next.
        if (length < 2) {
            input_.erase(input_.begin());
            continue;
        }
        // The frame is incomplete, so the loop waits for more bytes or for the timeout set below.
        if (input_.size() < length)
            break;
        const uint8_t command = input_[0];
        // The whole frame, payload included, is consumed; a command other than 0, 4 or 23 gets no
        // reply.
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(length));
        const UsbRfidReaderSetup& setup = installation_->rfidReader;
        if (command == 0) {
            send({255}, nowMs + delay);
        } else if (command == 4) {
            // For example, a firmware date of 2021-03-15 gives {10, 21, 3, 15}.
            send({10, static_cast<uint8_t>(setup.firmwareDate.year() - 2000),
                  static_cast<uint8_t>(setup.firmwareDate.month()),
                  static_cast<uint8_t>(setup.firmwareDate.day())},
                 nowMs + delay);
        } else if (command == 23) {
            // With no card presented the reply is a fixed four bytes with 0 where the card type
            // would go.
            if (!haveCard_) {
                send({23, 1, 1, 0}, nowMs + delay);
                continue;
            }
            // Card bytes are capped at 249 so that n + 1 fits the length byte. For example, a
            // 5-byte card gives {23, 6, 1, cardType, id0..id4}.
            const size_t n = std::min<size_t>(setup.card.size(), 249);
            Bytes r{23, static_cast<uint8_t>(n + 1), 1, setup.cardType};
            r.insert(r.end(), setup.card.begin(), setup.card.begin() + static_cast<std::ptrdiff_t>(n));
            send(std::move(r), nowMs + delay);
        }
    }
    // Every batch of bytes restarts the timer, so leftover bytes are cleared only if nothing
    // completes the frame within frameTimeoutMs.
    cancel(inputTimer_);
    inputTimer_ = 0;
    if (!input_.empty())
        inputTimer_ = post(nowMs + installation_->behaviour.frameTimeoutMs, [this] { input_.clear(); });
}

} // namespace vesk::sim
