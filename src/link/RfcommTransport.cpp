/*
 * Implements the RFCOMM byte stream on Linux sockets. connectTo opens a non-blocking socket and
 * waits up to a time-out for the connection, and adopt takes over an existing descriptor. pump
 * drains incoming bytes into rx_ and is called by read, queueStatus, purge and waitReadable. A
 * recv of zero or a hard error sets dead_, after which calls report I/O errors once the queue is
 * empty. Without Linux every call fails or does nothing.
 */
#include "link/RfcommTransport.h"

#include "link/BTSerialPortBinding.h"

#ifdef __linux__
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>

namespace vesk {

#ifdef __linux__

namespace {

// The kernel's RFCOMM protocol number and socket address (family, the 48-bit device address
// least significant byte first, channel).
constexpr int kProtoRfcomm = 3;
struct RfcommAddress {
    sa_family_t family;
    uint8_t device[6];
    uint8_t channel;
};

// Retries on EINTR with the full timeout again. Returns true when any event arrived, false on
// time-out or another poll error; revents is not checked, so a hang-up also counts as true.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0;
    }
}

} // namespace

std::unique_ptr<RfcommTransport> RfcommTransport::connectTo(uint64_t address, int channel,
                                                            int connectTimeoutMs, QString& error) {
    const int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, kProtoRfcomm);
    if (fd < 0) {
        error = BTSerialPortBinding::kCannotCreate;
        return nullptr;
    }
    RfcommAddress to{};
    to.family = AF_BLUETOOTH;
    // The address goes in least significant byte first: 0x112233445566 gives device[0] = 0x66
    // through device[5] = 0x11.
    for (int i = 0; i < 6; ++i)
        to.device[i] = static_cast<uint8_t>(address >> (8 * i));
    // The channel is clamped to 1..30, so 0 becomes 1 and 40 becomes 30.
    to.channel = static_cast<uint8_t>(std::clamp(channel, 1, 30));
    int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // A non-blocking connect normally returns EINPROGRESS. Success is taken only when the socket
    // turns writable within the time-out and SO_ERROR reads zero.
    if (r < 0 && (errno == EINPROGRESS || errno == EAGAIN)) {
        int soError = 0;
        socklen_t length = sizeof soError;
        if (waitFor(fd, POLLOUT, connectTimeoutMs) &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0 && soError == 0)
            r = 0;
    }
    // Every failure path closes the descriptor before reporting the connect error.
    if (r < 0) {
        ::close(fd);
        error = BTSerialPortBinding::kCannotConnect;
        return nullptr;
    }
    return std::unique_ptr<RfcommTransport>(new RfcommTransport(fd));
}

std::unique_ptr<RfcommTransport> RfcommTransport::adopt(int fd) {
    if (fd < 0)
        return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<RfcommTransport>(new RfcommTransport(fd));
}

RfcommTransport::~RfcommTransport() {
    close();
}

FtStatus RfcommTransport::configure(const LineSettings&) {
    // A radio link has no line settings.
    return fd_ >= 0 ? FtStatus::Ok : FtStatus::InvalidHandle;
}

bool RfcommTransport::pump() {
    if (fd_ < 0 || dead_)
        return false;
    // Reads 512-byte chunks until the socket is empty, so one call drains everything already
    // received.
    std::array<uint8_t, 512> chunk{};
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n > 0) {
            rx_.insert(rx_.end(), chunk.begin(), chunk.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // An empty socket means still alive, with nothing more for now.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        dead_ = true; // 0: the peer hung up; anything else: the link broke
        return false;
    }
}

FtStatus RfcommTransport::write(std::span<const uint8_t> data, size_t& sent) {
    sent = 0;
    if (fd_ < 0)
        return FtStatus::InvalidHandle;
    if (dead_)
        return FtStatus::IoError;
    // sent counts bytes already accepted even when a later send fails, so the caller knows how
    // much went out.
    while (sent < data.size()) {
        const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full send queue drains at the radio's pace; one that does not drain is a dead link.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd_, POLLOUT, 2000))
            continue;
        // Any other failure, or 2 s with the queue still full, marks the link dead, and later
        // writes fail at once.
        dead_ = true;
        return FtStatus::IoError;
    }
    return FtStatus::Ok;
}

FtStatus RfcommTransport::read(std::span<uint8_t> data, size_t& got) {
    got = 0;
    if (fd_ < 0)
        return FtStatus::InvalidHandle;
    // Pumps first but still hands out queued bytes on a dead link. For example, 10 queued bytes
    // after a hang-up return Ok with got = 10, and only the next call with an empty queue reports
    // IoError.
    const bool alive = pump();
    while (got < data.size() && !rx_.empty()) {
        data[got++] = rx_.front();
        rx_.pop_front();
    }
    return got > 0 || alive ? FtStatus::Ok : FtStatus::IoError;
}

FtStatus RfcommTransport::queueStatus(size_t& rx, size_t& tx) {
    rx = tx = 0;
    if (fd_ < 0)
        return FtStatus::InvalidHandle;
    const bool alive = pump();
    // tx stays 0: the socket's send queue is not measured.
    rx = rx_.size();
    return rx > 0 || alive ? FtStatus::Ok : FtStatus::IoError;
}

FtStatus RfcommTransport::purge(bool rx, bool) {
    if (fd_ < 0)
        return FtStatus::InvalidHandle;
    if (rx) {
        // Pumps before clearing so bytes already at the socket are discarded too; the tx flag is
        // ignored.
        pump();
        rx_.clear();
    }
    return dead_ ? FtStatus::IoError : FtStatus::Ok;
}

bool RfcommTransport::waitReadable(int timeoutMs) {
    // Queued bytes answer at once, even on a dead link.
    if (!rx_.empty())
        return true;
    if (fd_ < 0 || dead_)
        return false;
    // The wait is clamped to 0..kMaxWaitMs, so 1000 ms becomes 300 ms. The poll result is ignored,
    // and what pump actually moves decides the answer.
    waitFor(fd_, POLLIN, std::clamp(timeoutMs, 0, kMaxWaitMs));
    pump();
    return !rx_.empty();
}

// A second call finds fd_ at -1 and only clears the queue; dead_ is left as it is.
FtStatus RfcommTransport::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    rx_.clear();
    return FtStatus::Ok;
}

#else

// Without Linux sockets, connecting always fails with the create text.
std::unique_ptr<RfcommTransport> RfcommTransport::connectTo(uint64_t, int, int, QString& error) {
    error = BTSerialPortBinding::kCannotCreate;
    return nullptr;
}
std::unique_ptr<RfcommTransport> RfcommTransport::adopt(int) {
    return nullptr;
}
RfcommTransport::~RfcommTransport() = default;
FtStatus RfcommTransport::configure(const LineSettings&) {
    return FtStatus::InvalidHandle;
}
FtStatus RfcommTransport::write(std::span<const uint8_t>, size_t& sent) {
    sent = 0;
    return FtStatus::InvalidHandle;
}
FtStatus RfcommTransport::read(std::span<uint8_t>, size_t& got) {
    got = 0;
    return FtStatus::InvalidHandle;
}
FtStatus RfcommTransport::queueStatus(size_t& rx, size_t& tx) {
    rx = tx = 0;
    return FtStatus::InvalidHandle;
}
FtStatus RfcommTransport::purge(bool, bool) {
    return FtStatus::InvalidHandle;
}
bool RfcommTransport::waitReadable(int) {
    return false;
}
FtStatus RfcommTransport::close() {
    return FtStatus::Ok;
}
bool RfcommTransport::pump() {
    return false;
}

#endif

} // namespace vesk
