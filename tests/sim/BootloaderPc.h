#pragma once

#include "base/Clock.h"
#include "link/Transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vesk::test {

// The PC's end of a USB link to a device with a bootloader: raw bytes, virtual time.
class BootloaderPc {
public:
    using Bytes = std::vector<uint8_t>;

    BootloaderPc(Transport& link, VirtualClock& clock) : link_(link), clock_(clock) {}

    FtStatus tryWrite(const Bytes& bytes) {
        size_t sent = 0;
        return link_.write(bytes, sent);
    }
    void write(const Bytes& bytes) { ASSERT_EQ(tryWrite(bytes), FtStatus::Ok); }
    void write(const char* text) { write(Bytes(text, text + std::char_traits<char>::length(text))); }
    void sleep(int ms) { clock_.sleepMs(ms); }
    void purge() { link_.purge(true, true); }

    // Everything that arrives within ms from now.
    Bytes readFor(int ms) { return readUpTo(SIZE_MAX, ms); }
    // Up to n bytes within ms.
    Bytes readUpTo(size_t n, int ms) {
        const int64_t end = clock_.nowMs() + ms;
        Bytes out;
        for (;;) {
            uint8_t buf[512];
            size_t got = 0;
            link_.read(std::span<uint8_t>(buf, std::min(sizeof buf, n - out.size())), got);
            out.insert(out.end(), buf, buf + got);
            if (out.size() >= n || clock_.nowMs() >= end)
                return out;
            link_.waitReadable(static_cast<int>(end - clock_.nowMs()));
        }
    }

    static Bytes text(const char* t) { return Bytes(t, t + std::char_traits<char>::length(t)); }
    // [code, data...]
    static Bytes command(uint8_t code, const Bytes& data) {
        Bytes c{code};
        c.insert(c.end(), data.begin(), data.end());
        return c;
    }

private:
    Transport& link_;
    VirtualClock& clock_;
};

// Test firmware: n bytes that differ from block to block and from the fixed old contents.
inline std::vector<uint8_t> testImage(size_t n, uint8_t pattern) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(pattern + i * 13 + (i >> 6));
    return out;
}

} // namespace vesk::test
