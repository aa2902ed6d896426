/*
 * Wraps a tty device as a non-blocking byte stream. The constructor keeps the device only if it is
 * a terminal that can be locked exclusively. configure then sets raw 8N1 mode at one of six
 * speeds. Reads never wait, writes wait up to kWriteStallMs without progress, and waitReadable
 * polls up to a deadline. Device-gone errors and poll hang-up flags latch dead_, after which
 * status calls report IoError and waitReadable returns false. LowerFtdiLatency sets an FTDI
 * adapter's sysfs latency timer to 1 ms.
 */
#include "link/SerialTransport.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr int kWriteStallMs = 2000; // no progress for this long: report what went out

// Only these six rates are accepted; any other, such as 4800, makes configure return
// InvalidBaudRate.
bool speedFor(int baud, speed_t& speed) {
    switch (baud) {
    case 9600:
        speed = B9600;
        return true;
    case 19200:
        speed = B19200;
        return true;
    case 38400:
        speed = B38400;
        return true;
    case 57600:
        speed = B57600;
        return true;
    case 115200:
        speed = B115200;
        return true;
    case 230400:
        speed = B230400;
        return true;
    default:
        return false;
    }
}

// Uses the steady clock, so the stall and deadline arithmetic ignores wall-clock changes.
int64_t monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

SerialTransport::SerialTransport(const QString& path) : path_(path) {
    const QByteArray native = QFile::encodeName(path);
    // O_NOCTTY keeps the port from becoming the controlling terminal, and O_NONBLOCK keeps open
    // from waiting on the modem lines.
    fd_ = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        // A missing device maps to DeviceNotFound; anything else, such as a permission error, maps
        // to DeviceNotOpened.
        openStatus_ = (errno == ENOENT || errno == ENODEV || errno == ENXIO) ? FtStatus::DeviceNotFound
                                                                             : FtStatus::DeviceNotOpened;
        return;
    }
    // Only a terminal behaves like an adapter; a plain file would "answer" forever.
    // Another program using the port (flock by convention, TIOCEXCL by the kernel) keeps it.
    if (!::isatty(fd_) || ::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd_, TIOCEXCL) != 0) {
        ::close(fd_);
        fd_ = -1;
        openStatus_ = FtStatus::DeviceNotOpened;
    }
}

SerialTransport::~SerialTransport() {
    close();
}

// Errors meaning the device went away also latch dead_, so later calls fail without touching the
// descriptor.
FtStatus SerialTransport::fromErrno(int err) {
    switch (err) {
    case EIO:
    case ENXIO:
    case ENODEV:
        dead_ = true;
        return FtStatus::IoError;
    case EBADF:
        return FtStatus::InvalidHandle;
    default:
        return FtStatus::OtherError;
    }
}

// Hang-up, error or invalid-descriptor flags latch dead_, and the latched value is returned.
bool SerialTransport::checkHangUp(short revents) {
    if (revents & (POLLHUP | POLLERR | POLLNVAL))
        dead_ = true;
    return dead_;
}

FtStatus SerialTransport::configure(const LineSettings& settings) {
    if (fd_ < 0)
        return FtStatus::InvalidHandle;
    if (dead_)
        return FtStatus::IoError;
    speed_t speed = B0;
    if (!speedFor(settings.baud, speed))
        return FtStatus::InvalidBaudRate;
    termios t{};
    if (::tcgetattr(fd_, &t) != 0)
        return fromErrno(errno);
    ::cfmakeraw(&t);
    // Sets 8 data bits, no parity, one stop bit and no hardware flow control. CLOCAL ignores the
    // modem lines and CREAD enables the receiver.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // VMIN and VTIME of 0 make read return at once with whatever is buffered.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0)
        return FtStatus::InvalidBaudRate;
    if (::tcsetattr(fd_, TCSANOW, &t) != 0)
        return errno == EINVAL ? FtStatus::InvalidParameter : fromErrno(errno);
    return FtStatus::Ok;
}

FtStatus SerialTransport::write(std::span<const uint8_t> data, size_t& sent) {
    sent = 0;
    if (fd_ < 0)
        return FtStatus::InvalidHandle;
    if (dead_)
        return FtStatus::IoError;
    // The stall timer restarts on every accepted chunk, so a slow but moving line never times out.
    int64_t lastProgress = monotonicMs();
    while (sent < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + sent, data.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            lastProgress = monotonicMs();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN, meaning the output buffer is full, goes on to the stall wait; any other error
        // ends the write.
        if (n < 0 && errno != EAGAIN)
            return fromErrno(errno);
        const int64_t waited = monotonicMs() - lastProgress;
        // For example, with 100 bytes of which 60 were accepted and then 2 s without progress, the
        // call returns Ok with sent = 60. The caller must compare sent with the size.
        if (waited >= kWriteStallMs)
            return FtStatus::Ok; // like a driver write time-out: fewer bytes accepted
        pollfd p{fd_, POLLOUT, 0};
        // Waits only for the rest of the stall window, such as 1500 ms after 500 ms of stalling;
        // an EINTR loops and retries.
        const int r = ::poll(&p, 1, static_cast<int>(kWriteStallMs - waited));
        if (r < 0 && errno != EINTR)
            return fromErrno(errno);
        if (r > 0 && checkHangUp(p.revents))
            return FtStatus::IoError;
    }
    return FtStatus::Ok;
}

FtStatus SerialTransport::read(std::span<uint8_t> data, size_t& got) {
    got = 0;
    if (fd_ < 0)
        return FtStatus::InvalidHandle;
    if (dead_)
        return FtStatus::IoError;
    if (data.empty())
        return FtStatus::Ok;
    for (;;) {
        const ssize_t n = ::read(fd_, data.data(), data.size());
        if (n > 0) {
            got = static_cast<size_t>(n);
            return FtStatus::Ok;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 or EAGAIN reaches the zero-time poll below.
        if (n < 0 && errno != EAGAIN)
            return fromErrno(errno);
        // Nothing waiting, or end of file on a hung-up line: only poll() tells them apart.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && checkHangUp(p.revents))
            return FtStatus::IoError;
        // With nothing waiting, the result is Ok with got = 0.
        return FtStatus::Ok;
    }
}

FtStatus SerialTransport::queueStatus(size_t& rx, size_t& tx) {
    rx = tx = 0;
    if (fd_ < 0)
        return FtStatus::InvalidHandle;
    if (dead_)
        return FtStatus::IoError;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && checkHangUp(p.revents))
        return FtStatus::IoError;
    int in = 0;
    int out = 0;
    if (::ioctl(fd_, FIONREAD, &in) != 0)
        return fromErrno(errno);
    if (::ioctl(fd_, TIOCOUTQ, &out) != 0)
        return fromErrno(errno);
    // A negative count from the driver is reported as 0.
    rx = static_cast<size_t>(std::max(in, 0));
    tx = static_cast<size_t>(std::max(out, 0));
    return FtStatus::Ok;
}

FtStatus SerialTransport::purge(bool rx, bool tx) {
    if (fd_ < 0)
        return FtStatus::InvalidHandle;
    if (dead_)
        return FtStatus::IoError;
    // Chooses the flush for the requested queues; with both flags false nothing is flushed and Ok
    // is returned.
    const int what = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
    if ((rx || tx) && ::tcflush(fd_, what) != 0)
        return fromErrno(errno);
    return FtStatus::Ok;
}

bool SerialTransport::waitReadable(int timeoutMs) {
    // A dead line returns at once: the caller's next call reports the I/O error and stops.
    if (fd_ < 0 || dead_)
        return false;
    // A negative timeout counts as 0, meaning one check without waiting. The fixed deadline makes
    // EINTR retries wait only the remaining time.
    const int64_t deadline = monotonicMs() + std::max(timeoutMs, 0);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int64_t left = std::max<int64_t>(deadline - monotonicMs(), 0);
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            return false;
        // A hang-up reported alongside readable data still returns false and marks the line dead.
        if (checkHangUp(p.revents))
            return false;
        return (p.revents & POLLIN) != 0;
    }
}

// dead_ is not reset; after close the other calls report an invalid handle.
FtStatus SerialTransport::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    return FtStatus::Ok;
}

// Returns an empty string when nothing needs doing or the write succeeds. Otherwise it returns a
// user-facing warning naming the adapter, the old value and the file.
QString LowerFtdiLatency(const QString& ttyPath, const QString& sysRoot) {
    const QString name = QFileInfo(ttyPath).fileName();
    // Only ttyUSB names have a usb-serial sysfs entry to try.
    if (!name.startsWith(QStringLiteral("ttyUSB")))
        return {};
    const QString file =
        sysRoot + QStringLiteral("/bus/usb-serial/devices/") + name + QStringLiteral("/latency_timer");
    QFile current(file);
    if (!current.open(QIODevice::ReadOnly))
        return {}; // not an FTDI chip: nothing to lower
    const QByteArray before = current.readAll().trimmed();
    current.close();
    // Already at 1 ms, so nothing is written.
    if (before == "1")
        return {};
    QFile writer(file);
    // Success needs the file opened for writing, the one byte accepted and a successful flush.
    if (writer.open(QIODevice::WriteOnly) && writer.write("1") == 1 && writer.flush())
        return {};
    return QStringLiteral("Latenci adaptéru %1 nelze nastavit na 1 ms (zůstává %2 ms, %3 nelze zapsat); "
                          "odpovědi budou pomalejší.")
        .arg(name, QString::fromLatin1(before), file);
}

} // namespace vesk
