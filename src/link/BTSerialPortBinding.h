#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace vesk {

class BluetoothStack;
class Link;
class Transport;

// The RFCOMM connection to one controller's serial-port service. While connected, its stream is
// the program's one open link (the Link carries it, so traces, sticky errors and timed reads
// work as for a USB adapter); closing the binding closes that link.
class BTSerialPortBinding {
public:
    static const QString kBadChannel;    // "ChannelID should be a positive int value"
    static const QString kCannotCreate;  // "Cannot create socket"
    static const QString kCannotConnect; // "Cannot connect"
    static constexpr int kReceiveWaitMs = 300;

    // A channel below 1 leaves the error text set; the object exists all the same.
    BTSerialPortBinding(BluetoothStack& stack, Link& link, QString address, int channel);
    ~BTSerialPortBinding();
    BTSerialPortBinding(const BTSerialPortBinding&) = delete;
    BTSerialPortBinding& operator=(const BTSerialPortBinding&) = delete;

    const QString& address() const { return address_; }
    int channel() const { return channel_; }
    const QString& error() const { return error_; }
    bool connected() const;

    // Closes any previous socket, then connects; false with the error text set.
    bool Connect();
    // Waits at most 300 ms and hands over what came (0 when nothing); -1 without a socket.
    int Receive(std::span<uint8_t> buffer);
    // -1 without a socket or when the socket failed.
    int Send(std::span<const uint8_t> bytes);
    void Close();

private:
    BluetoothStack& stack_;
    Link& link_;
    QString address_;
    int channel_;
    QString error_;
    Transport* socket_ = nullptr; // owned by the link while connected
};

} // namespace vesk
