/*
 * Makes one RFCOMM connection the stream of the shared Link, so reads and writes go through the
 * Link. Connect must come before Receive or Send. Those two return -1 once the link's transport is
 * no longer this socket. Close closes the link only while the socket is still its transport.
 */
#include "link/BTSerialPortBinding.h"

#include "link/Bluetooth.h"
#include "link/BluetoothAddress.h"
#include "link/Link.h"

#include <algorithm>

namespace vesk {

const QString BTSerialPortBinding::kBadChannel = QStringLiteral("ChannelID should be a positive int value");
const QString BTSerialPortBinding::kCannotCreate = QStringLiteral("Cannot create socket");
const QString BTSerialPortBinding::kCannotConnect = QStringLiteral("Cannot connect");

BTSerialPortBinding::BTSerialPortBinding(BluetoothStack& stack, Link& link, QString address, int channel)
    : stack_(stack), link_(link), address_(std::move(address)), channel_(channel) {
    if (channel_ < 1)
        error_ = kBadChannel;
}

BTSerialPortBinding::~BTSerialPortBinding() {
    Close();
}

bool BTSerialPortBinding::connected() const {
    // Opening a USB adapter replaces the link's stream; the socket is gone with it.
    return socket_ != nullptr && link_.transport() == socket_;
}

bool BTSerialPortBinding::Connect() {
    Close();
    error_.clear();
    // An address that does not parse fails before the stack is asked at all.
    if (!ParseBluetoothAddress(address_)) {
        error_ = kCannotConnect;
        return false;
    }
    QString error;
    std::unique_ptr<Transport> socket =
        stack_.connectRfcomm(NormalizeBluetoothAddress(address_), channel_, error);
    if (!socket) {
        // The stack's own error text is kept when it gave one; otherwise the generic
        // kCannotConnect.
        error_ = error.isEmpty() ? kCannotConnect : error;
        return false;
    }
    // The raw pointer is taken before ownership passes to the link, because connected() compares
    // it with the link's transport.
    socket_ = socket.get();
    link_.attach(std::move(socket));
    return true;
}

int BTSerialPortBinding::Receive(std::span<uint8_t> buffer) {
    if (!connected()) {
        error_ = kCannotConnect;
        return -1;
    }
    // When nothing arrives within 300 ms, a link that is still ready yields 0 and a dead one
    // yields -1.
    if (!link_.waitReadable(kReceiveWaitMs))
        return link_.ready() ? 0 : -1;
    // Only bytes already waiting are read, capped by the buffer size and with a zero time-out; for
    // example, 5 waiting bytes and a 3-byte buffer return 3.
    const size_t waiting = std::min(link_.rxCount(), buffer.size());
    return link_.readUpTo(buffer.data(), static_cast<int>(waiting), 0);
}

int BTSerialPortBinding::Send(std::span<const uint8_t> bytes) {
    if (!connected()) {
        error_ = kCannotConnect;
        return -1;
    }
    const int sent = link_.writeRaw(bytes);
    // A failed write shows up in the link's error text, not in the returned count.
    return link_.error().isEmpty() ? sent : -1;
}

void BTSerialPortBinding::Close() {
    if (connected())
        link_.close();
    // The pointer is cleared even when the link has moved on to another stream, so connected()
    // stays false until the next Connect.
    socket_ = nullptr;
}

} // namespace vesk
