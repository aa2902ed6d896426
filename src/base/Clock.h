#pragma once

#include <cstdint>

namespace vesk {

// Time source for every protocol wait. The program uses the system's monotonic clock; tests and
// the in-process simulator use a virtual clock so that time-outs cost no wall time.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds since an arbitrary origin.
    virtual int64_t nowMs() const = 0;
    virtual void sleepMs(int ms) = 0;
};

class SystemClock final : public Clock {
public:
    int64_t nowMs() const override;
    void sleepMs(int ms) override;
    static SystemClock& instance();
};

// Virtual time: sleeping advances it; nothing else does.
class VirtualClock final : public Clock {
public:
    int64_t nowMs() const override { return now_; }
    void sleepMs(int ms) override {
        if (ms > 0)
            now_ += ms;
    }
    void advanceTo(int64_t t) {
        if (t > now_)
            now_ = t;
    }

private:
    int64_t now_ = 0;
};

} // namespace vesk
