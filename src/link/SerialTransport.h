#pragma once

#include "link/Transport.h"

#include <QString>

namespace vesk {

// A tty (an FTDI adapter bound to ftdi_sio as /dev/ttyUSBn, a pty, any serial port) driven with
// termios: raw 8N1, no flow control, non-blocking reads, waits in poll(). A hang-up (the adapter
// pulled out) turns every later call into FtStatus::IoError at once.
class SerialTransport final : public Transport {
public:
    // Opens the tty for exclusive use; check status() afterwards.
    explicit SerialTransport(const QString& path);
    ~SerialTransport() override;
    SerialTransport(const SerialTransport&) = delete;
    SerialTransport& operator=(const SerialTransport&) = delete;

    FtStatus status() const { return openStatus_; }
    const QString& path() const { return path_; }

    FtStatus configure(const LineSettings& settings) override;
    FtStatus write(std::span<const uint8_t> data, size_t& sent) override;
    FtStatus read(std::span<uint8_t> data, size_t& got) override;
    FtStatus queueStatus(size_t& rx, size_t& tx) override;
    FtStatus purge(bool rx, bool tx) override;
    bool waitReadable(int timeoutMs) override;
    FtStatus close() override;

private:
    // Notes a hang-up or error condition seen by poll(); true when the line is dead.
    bool checkHangUp(short revents);
    FtStatus fromErrno(int err);

    QString path_;
    int fd_ = -1;
    FtStatus openStatus_ = FtStatus::Ok;
    bool dead_ = false;
};

// FTDI adapters buffer received bytes for up to their latency timer (16 ms by default), which
// stretches every reply. Lowers it to 1 ms for /dev/ttyUSBn through sysfs; returns an empty
// text when done or not applicable, else a note for the user (it is not an error).
QString LowerFtdiLatency(const QString& ttyPath, const QString& sysRoot = QStringLiteral("/sys"));

} // namespace vesk
