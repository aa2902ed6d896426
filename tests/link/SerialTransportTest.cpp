/*
 * Tests SerialTransport against a pseudo-terminal pair, where the test plays the device on the
 * master side. Writing and reading must pass every byte unchanged, and waiting for input must time
 * out on silence. Pulling the master away must turn into an error that stays. Opening a tty twice,
 * or opening a path that is missing or not a tty, must be refused, as must an unsupported baud
 * rate. LowerFtdiLatency is tested against a fake sysfs tree in a temporary directory.
 */
#include "link/SerialTransport.h"
#include "link/Link.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace vesk {
namespace {

using Bytes = std::vector<uint8_t>;

// A pseudo-terminal pair: the transport opens the tty side like an adapter's /dev/ttyUSBn,
// the test plays the device on the master side.
struct PtyPair : ::testing::Test {
    int master = -1;
    QString ttyPath;

    // Standard POSIX setup: open the master, grant and unlock the slave, then take its path for
    // the transport to open.
    void SetUp() override {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        ttyPath = QString::fromLocal8Bit(::ptsname(master));
    }
    void TearDown() override {
        // A test that closes the master itself sets master to -1, so it is not closed twice.
        if (master >= 0)
            ::close(master);
    }
    void deviceSends(const Bytes& bytes) {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Reads in a loop because the pty can hand over fewer bytes per call than asked. It stops
    // early on end or error, so the result can be shorter than n.
    Bytes deviceReceives(size_t n) {
        Bytes out(n);
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(master, out.data() + got, n - got);
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
        out.resize(got);
        return out;
    }
};

TEST_F(PtyPair, BytesGoBothWays) {
    SerialTransport t(ttyPath);
    ASSERT_EQ(t.status(), FtStatus::Ok);
    ASSERT_EQ(t.configure({57600, 1, 0}), FtStatus::Ok);
    const Bytes frame{4, 2, 0x0A, 0x0D, 0x11, 0x13, 0xFF}; // line-control bytes pass untouched
    size_t sent = 0;
    ASSERT_EQ(t.write(frame, sent), FtStatus::Ok);
    EXPECT_EQ(sent, frame.size());
    EXPECT_EQ(deviceReceives(frame.size()), frame);

    const Bytes reply{10, 24, 0x0D, 0x11};
    deviceSends(reply);
    // The reply is waited for before queueStatus is checked, so that rx equals all 4 bytes sent.
    ASSERT_TRUE(t.waitReadable(1000));
    size_t rx = 0, tx = 0;
    ASSERT_EQ(t.queueStatus(rx, tx), FtStatus::Ok);
    EXPECT_EQ(rx, reply.size());
    Bytes in(16);
    size_t got = 0;
    ASSERT_EQ(t.read(in, got), FtStatus::Ok);
    in.resize(got);
    EXPECT_EQ(in, reply);
}

TEST_F(PtyPair, WaitReadableTimesOutWhenTheDeviceIsSilent) {
    SerialTransport t(ttyPath);
    ASSERT_EQ(t.configure({57600, 1, 0}), FtStatus::Ok);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(t.waitReadable(50));
    // The 45 ms bound leaves 5 ms of slack below the 50 ms timeout for how the clock is rounded.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    // got starts at 1, so the check proves the read wrote 0 into it and did not leave it
    // untouched.
    size_t got = 1;
    Bytes in(4);
    EXPECT_EQ(t.read(in, got), FtStatus::Ok);
    EXPECT_EQ(got, 0u);
}

TEST_F(PtyPair, HangUpBecomesAStickyIoErrorWithoutSpinning) {
    // A real-time clock is used here, because the test measures wall time.
    Link link(SystemClock::instance());
    auto t = std::make_unique<SerialTransport>(ttyPath);
    ASSERT_EQ(t->status(), FtStatus::Ok);
    link.attach(std::move(t));
    ASSERT_TRUE(link.configure({57600, 1, 0}));
    ::close(master); // the adapter is pulled out
    master = -1;

    const auto start = std::chrono::steady_clock::now();
    uint8_t buf[4];
    // The hang-up must end the read with 0 well before its 300 ms budget, rather than looping
    // until the time runs out.
    EXPECT_EQ(link.readUpTo(buf, 4, 300), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(250)); // not the whole budget
    EXPECT_TRUE(link.error().endsWith(QStringLiteral("General IO error...")));
    EXPECT_FALSE(link.ready());
    // It stays so: the transport itself keeps reporting it.
    link.clearError();
    EXPECT_EQ(link.rxCount(), 0u);
    EXPECT_FALSE(link.ready());
}

TEST_F(PtyPair, SecondOpenOfTheSameTtyIsRefused) {
    // Keeping the first transport open is what makes the second open on the same tty fail.
    SerialTransport first(ttyPath);
    ASSERT_EQ(first.status(), FtStatus::Ok);
    SerialTransport second(ttyPath);
    EXPECT_EQ(second.status(), FtStatus::DeviceNotOpened);
}

TEST(SerialTransportOpen, MissingOrNonTerminalPaths) {
    // A missing path must give DeviceNotFound. A plain file that exists but is not a terminal
    // gives DeviceNotOpened.
    EXPECT_EQ(SerialTransport(QStringLiteral("/dev/ttyUSB-none")).status(), FtStatus::DeviceNotFound);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(SerialTransport(file).status(), FtStatus::DeviceNotOpened);
}

TEST_F(PtyPair, UnsupportedBaudIsRefused) {
    SerialTransport t(ttyPath);
    EXPECT_EQ(t.configure({12345, 1, 0}), FtStatus::InvalidBaudRate);
}

TEST(FtdiLatency, LoweredThroughSysfsOrReported) {
    QTemporaryDir sys;
    // The directory tree inside the temporary dir stands in for sysfs. LowerFtdiLatency is given
    // its root as the second argument and looks up the latency_timer of the tty named by the
    // device path.
    const QString dir = sys.filePath(QStringLiteral("bus/usb-serial/devices/ttyUSB3"));
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile timer(dir + QStringLiteral("/latency_timer"));
    ASSERT_TRUE(timer.open(QIODevice::WriteOnly));
    timer.write("16\n");
    timer.close();
    // Success returns an empty string and writes "1" over the old "16\n".
    EXPECT_EQ(LowerFtdiLatency(QStringLiteral("/dev/ttyUSB3"), sys.path()), QString());
    ASSERT_TRUE(timer.open(QIODevice::ReadOnly));
    EXPECT_EQ(timer.readAll(), QByteArray("1"));
    timer.close();

    // Not an FTDI tty, or no such attribute: nothing to say.
    EXPECT_EQ(LowerFtdiLatency(QStringLiteral("/dev/pts/3"), sys.path()), QString());
    EXPECT_EQ(LowerFtdiLatency(QStringLiteral("/dev/ttyUSB9"), sys.path()), QString());

    // An attribute that cannot be written (not even by root): a note, not an error.
    if (QFile::exists(QStringLiteral("/proc/version"))) {
        const QString other = sys.filePath(QStringLiteral("bus/usb-serial/devices/ttyUSB4"));
        ASSERT_TRUE(QDir().mkpath(other));
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/version"), other + QStringLiteral("/latency_timer")));
        const QString note = LowerFtdiLatency(QStringLiteral("/dev/ttyUSB4"), sys.path());
        EXPECT_TRUE(note.contains(QStringLiteral("ttyUSB4"))) << note.toStdString();
    }
}

} // namespace
} // namespace vesk
