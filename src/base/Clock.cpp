/*
 * SystemClock reads steady_clock in whole milliseconds and sleeps the calling thread; instance()
 * returns one shared object.
 */
#include "base/Clock.h"

#include <chrono>
#include <thread>

namespace vesk {

int64_t SystemClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleepMs(int ms) {
    // Zero or negative waits return at once.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}

} // namespace vesk
