/*
 * Drives the simulated configurator through a real pseudo-terminal, the way a PC program drives a
 * serial adapter. PtyFixture builds a Configurator over the shared Installation, opens a PtyServer
 * on it and runs the server's loop on a separate thread. PtyClient opens the slave side in raw
 * mode and exchanges bytes with poll, read and write. Units must be added before start(), because
 * start() is where the configurator is made.
 */
#include "sim/SimHarness.h"

#include "link/UnitTypes.h"
#include "sim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

namespace vesk::test {
namespace {

// The PC's end of the pty, as a serial port would be opened.
class PtyClient {
public:
    explicit PtyClient(const QString& path) {
        // O_NOCTTY keeps the pty from becoming the test process's controlling terminal, and
        // cfmakeraw turns off echo and line editing so every byte passes unchanged.
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ >= 0) {
            termios t{};
            ::tcgetattr(fd_, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~PtyClient() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    void write(const Bytes& b) {
        ASSERT_EQ(::write(fd_, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }
    // Reads until n bytes are in or timeoutMs passes; readFailed is set on a hang-up.
    Bytes read(size_t n, int timeoutMs) {
        Bytes out;
        while (out.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            // Each poll waits the full timeoutMs again, so the total wait can exceed it; a timeout
            // returns whatever bytes were gathered so far.
            if (::poll(&p, 1, timeoutMs) <= 0)
                break;
            uint8_t buf[256];
            const ssize_t got = ::read(fd_, buf, std::min(sizeof buf, n - out.size()));
            // A read of zero or less after poll reported the fd readable is taken as the hang-up.
            if (got <= 0) {
                readFailed = true;
                break;
            }
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
    bool readFailed = false;

private:
    int fd_ = -1;
};

struct PtyFixture : ::testing::Test {
    std::shared_ptr<sim::Installation> installation = std::make_shared<sim::Installation>();
    std::shared_ptr<sim::Configurator> configurator;
    std::unique_ptr<sim::PtyServer> server;
    std::thread thread;
    bool runOk = false;

    void start() {
        configurator = std::make_shared<sim::Configurator>(installation);
        server = std::make_unique<sim::PtyServer>(configurator);
        QString error;
        ASSERT_TRUE(server->open(&error)) << qPrintable(error);
        thread = std::thread([this] { runOk = server->run(); });
    }
    // Stops and joins a server thread that a test left running, so no thread outlives the fixture.
    void TearDown() override {
        if (thread.joinable()) {
            server->stop();
            thread.join();
        }
    }
};

TEST_F(PtyFixture, FramesAndBusRoundTripOverThePty) {
    installation->addFactoryUnit(14, UnitRT37);
    start();
    PtyClient pc(server->slavePath());
    ASSERT_TRUE(pc.ok());
    pc.write({4, 2});
    EXPECT_EQ(pc.read(4, 2000), (Bytes{10, 24, 3, 12}));
    pc.write(busFrame(7, withCheck({1, 14, 255, 7, 0, 9})));
    EXPECT_EQ(pc.read(1, 2000), Bytes{7});
    pc.write({2, 2});
    // The poll is answered with code 5 and a bus message whose fourth byte, 9, is its length; the
    // check 86 is 7+255+14+9+0+10+47+0 = 342 mod 256.
    EXPECT_EQ(pc.read(10, 2000), (Bytes{5, 7, 255, 14, 9, 0, 10, 47, 0, 86}));
    server->stop();
    thread.join();
    EXPECT_TRUE(runOk);
}

TEST_F(PtyFixture, PulledAdapterHangsUpThePty) {
    start();
    PtyClient pc(server->slavePath());
    ASSERT_TRUE(pc.ok());
    pc.write({4, 2});
    ASSERT_EQ(pc.read(4, 2000).size(), 4u);
    // The device belongs to the server's thread: pause it to pull the adapter.
    server->stop();
    thread.join();
    // Runs on the server thread once it is restarted; no stop() precedes the join below, so the
    // test relies on run() returning on its own after the pull.
    configurator->post(configurator->now(), [this] { configurator->pulled = true; });
    thread = std::thread([this] { runOk = server->run(); });
    const Bytes after = pc.read(4, 2000);
    thread.join();
    EXPECT_TRUE(runOk);
    EXPECT_TRUE(pc.readFailed);
    EXPECT_TRUE(after.empty());
}

} // namespace
} // namespace vesk::test
