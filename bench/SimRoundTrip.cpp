// Round trips through the simulated configurator: in process under the virtual clock (the cost
// of the model itself) and over a pty under the real clock (what a client of vesk-sim sees).

#include "link/UnitTypes.h"
#include "sim/Configurator.h"
#include "sim/PtyServer.h"
#include "sim/SimTransport.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

namespace {

using namespace vesk;
using sim::Bytes;

// Builds an 11-byte frame: a four-byte prefix, then a six-byte message and its checksum, the sum
// of the message bytes modulo 256 (1+14+255+7+0+9 = 286, stored as 30).
Bytes typeQueryFrame() {
    Bytes msg{1, 14, 255, 7, 0, 9};
    uint8_t sum = 0;
    for (uint8_t b : msg)
        sum = static_cast<uint8_t>(sum + b);
    msg.push_back(sum);
    Bytes f{1, 11, 5, 7};
    f.insert(f.end(), msg.begin(), msg.end());
    return f;
}

// Each iteration is one whole exchange under the virtual clock: the query, the notification it
// brings, the poll frame, and the answer read after simulated time is moved on.
void BM_InProcessTypeQuery(benchmark::State& state) {
    auto inst = std::make_shared<sim::Installation>();
    inst->addFactoryUnit(14, UnitRT37);
    auto conf = std::make_shared<sim::Configurator>(inst);
    VirtualClock clock;
    sim::SimTransport link(conf, clock);
    const Bytes query = typeQueryFrame();
    const Bytes poll{2, 2};
    uint8_t buf[64];
    for (auto _ : state) {
        size_t n = 0;
        link.write(query, n);
        link.waitReadable(100); // the "poll again" notification
        link.read(buf, n);
        link.write(poll, n);
        link.waitReadable(100);
        // The virtual clock is moved on 2 ms between the poll and the read that takes the answer.
        clock.sleepMs(2);
        link.read(buf, n);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_InProcessTypeQuery);

void BM_PtyVersionRequest(benchmark::State& state) {
    auto conf = std::make_shared<sim::Configurator>(std::make_shared<sim::Installation>());
    sim::PtyServer server(conf);
    if (!server.open()) {
        state.SkipWithError("no pty");
        return;
    }
    std::thread serving([&] { server.run(); });
    // Raw mode keeps the terminal layer from echoing or translating bytes, so the four-byte reply
    // arrives as it was sent.
    const int fd = ::open(server.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    const uint8_t frame[] = {4, 2};
    uint8_t buf[8];
    for (auto _ : state) {
        [[maybe_unused]] const ssize_t w = ::write(fd, frame, sizeof frame);
        size_t got = 0;
        // A reply may arrive in pieces; reading stops at four bytes, after a second with no data,
        // or on a failed read, and anything short of four marks the run skipped.
        while (got < 4) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 1000) <= 0)
                break;
            const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (got != 4)
            state.SkipWithError("no reply");
    }
    ::close(fd);
    // join waits for run() to return, so the server is stopped first.
    server.stop();
    serving.join();
}
BENCHMARK(BM_PtyVersionRequest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
