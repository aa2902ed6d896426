#pragma once

#include "link/Transport.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>

namespace vesk {

// A connected RFCOMM socket of the Linux Bluetooth stack as the program's byte stream. Reads
// never block; waiting blocks on the socket for at most 300 ms at a time (the receive time-out
// the controllers' text framing is built around). A peer that hangs up turns every further
// call into an I/O error, as a pulled USB adapter does.
class RfcommTransport final : public Transport {
public:
    static constexpr int kMaxWaitMs = 300;

    // Opens a socket and connects it to the device's RFCOMM channel within connectTimeoutMs.
    // nullptr with error = "Cannot create socket" or "Cannot connect".
    static std::unique_ptr<RfcommTransport> connectTo(uint64_t address, int channel, int connectTimeoutMs,
                                                      QString& error);
    // Takes over a connected stream socket (tests hand in one end of a socket pair).
    static std::unique_ptr<RfcommTransport> adopt(int fd);
    ~RfcommTransport() override;

    FtStatus configure(const LineSettings& settings) override;
    FtStatus write(std::span<const uint8_t> data, size_t& sent) override;
    FtStatus read(std::span<uint8_t> data, size_t& got) override;
    FtStatus queueStatus(size_t& rx, size_t& tx) override;
    FtStatus purge(bool rx, bool tx) override;
    bool waitReadable(int timeoutMs) override;
    FtStatus close() override;

private:
    explicit RfcommTransport(int fd) : fd_(fd) {}
    // Moves whatever the socket holds into the receive queue; false once the socket is dead.
    bool pump();

    int fd_;
    bool dead_ = false;
    std::deque<uint8_t> rx_;
};

} // namespace vesk
