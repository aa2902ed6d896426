/*
 * Bridges a SimEndpoint to a Linux pseudo-terminal. open() creates a wake pipe and the pty, then
 * tells the device it is open. run() lets the device catch up to the clock and hangs up once the
 * adapter is pulled. It queues the device's output in pendingOut_ and writes it to the master,
 * then sleeps in poll() until host input, writability, a byte from stop() or the next device
 * event.
 */
#include "sim/PtyServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace vesk::sim {

namespace {
constexpr size_t kMaxPending = 64 * 1024;

// Reads errno at once, so it must be called before anything else can change errno.
QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    // Resetting to -1 makes a second close of the same descriptor, as hangUp() and then the
    // destructor do, a no-op.
    fd = -1;
}
} // namespace

PtyServer::PtyServer(std::shared_ptr<SimEndpoint> device, Clock& clock)
    : device_(std::move(device)), clock_(clock) {}

PtyServer::~PtyServer() {
    hangUp();
    closeFd(wake_[0]);
    closeFd(wake_[1]);
}

bool PtyServer::open(QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The wake pipe comes first so that stop() has somewhere to write. After a later failure, the
    // descriptors opened so far stay open until the destructor.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(systemError("pipe"));
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return fail(systemError("posix_openpt"));
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail(systemError("grantpt/unlockpt"));
    std::array<char, 128> name{};
    if (::ptsname_r(master_, name.data(), name.size()) != 0)
        return fail(systemError("ptsname"));
    slavePath_ = QString::fromLocal8Bit(name.data());
    keepSlave_ = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keepSlave_ < 0)
        return fail(systemError("open slave"));
    termios t{};
    if (::tcgetattr(keepSlave_, &t) != 0)
        return fail(systemError("tcgetattr"));
    ::cfmakeraw(&t);
    if (::tcsetattr(keepSlave_, TCSANOW, &t) != 0)
        return fail(systemError("tcsetattr"));
    const int flags = ::fcntl(master_, F_GETFL);
    // A non-blocking master lets run()'s read loop end at EAGAIN and keeps pump() from waiting on
    // a client that is not reading.
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(systemError("fcntl"));
    device_->opened(clock_.nowMs());
    return true;
}

void PtyServer::stop() {
    if (wake_[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    }
}

void PtyServer::hangUp() {
    closeFd(master_);
    closeFd(keepSlave_);
}

bool PtyServer::run(QString* error) {
    if (master_ < 0) {
        if (error)
            *error = QStringLiteral("pty not open");
        return false;
    }
    for (;;) {
        const int64_t now = clock_.nowMs();
        // Due events run before pump() so that their output goes out in the same pass.
        device_->runUntil(now);
        if (device_->pulled) {
            // The adapter is gone: its clients see the line hang up.
            hangUp();
            return true;
        }
        if (!pump(error))
            return false;
        int timeout = -1;
        if (const auto next = device_->nextEvent())
            timeout = static_cast<int>(std::clamp<int64_t>(*next - now, 0, 60'000));
        // POLLOUT is requested only while bytes are pending, since a writable master would
        // otherwise wake poll at once on every pass.
        pollfd fds[2] = {{master_, static_cast<short>(POLLIN | (pendingOut_.empty() ? 0 : POLLOUT)), 0},
                         {wake_[0], POLLIN, 0}};
        // Everything due by now has run, so the next event lies in the future: no spinning.
        const int rc = ::poll(fds, 2, timeout);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = systemError("poll");
            return false;
        }
        if (fds[1].revents & POLLIN) {
            char buf[16];
            // The pipe is drained so that bytes from several stop() calls cannot end a later run()
            // at once.
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
            return true;
        }
        if (fds[0].revents & POLLIN) {
            uint8_t buf[1024];
            for (;;) {
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n > 0) {
                    device_->fromHost(std::span<const uint8_t>(buf, static_cast<size_t>(n)), clock_.nowMs());
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                break; // EAGAIN: all read
            }
        }
    }
}

bool PtyServer::pump(QString* error) {
    uint8_t buf[1024];
    // Each chunk that would push the backlog past 64 KiB is dropped whole, so pendingOut_ never
    // exceeds kMaxPending.
    for (size_t n; (n = device_->take(buf)) > 0;) {
        // Nobody reads the pty: like the adapter's own buffer, it holds only so much.
        if (pendingOut_.size() + n > kMaxPending)
            continue;
        pendingOut_.insert(pendingOut_.end(), buf, buf + n);
    }
    while (!pendingOut_.empty()) {
        const ssize_t n = ::write(master_, pendingOut_.data(), pendingOut_.size());
        if (n > 0) {
            // A partial write removes only the written prefix, and the rest is retried at once or
            // after POLLOUT.
            pendingOut_.erase(pendingOut_.begin(), pendingOut_.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true; // the client is not reading; POLLOUT tells when it does
        if (error)
            *error = systemError("write");
        return false;
    }
    return true;
}

} // namespace vesk::sim
