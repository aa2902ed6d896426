#pragma once

#include "sim/SimHarness.h"

#include "link/Transport.h"

#include <QByteArray>

#include <string>

namespace vesk::test {

// A message from the PC on a controller's own link: [type, dest, 255, N, 0, code, data..., check].
inline Bytes pcMessage(uint8_t type, uint8_t dest, uint8_t code, const Bytes& data = {}) {
    Bytes m{type, dest, 255, static_cast<uint8_t>(data.size() + 7), 0, code};
    m.insert(m.end(), data.begin(), data.end());
    return withCheck(m);
}

inline Bytes u32le(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

inline Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The password as the controllers compare it: its bytes, cut to 16, zero-padded.
inline Bytes password16(const QByteArray& password) {
    Bytes b(16, 0);
    std::copy_n(password.begin(), std::min<qsizetype>(password.size(), 16), b.begin());
    return b;
}

// The PC's side of a controller's USB port or Bluetooth link under a virtual clock: messages out,
// and messages in as the program takes them (raw: four bytes, then the rest by the length byte;
// text: "Message:", then the digits the length byte asks for and one character more).
struct DirectLink {
    VirtualClock& clock;
    Transport& t;
    bool text = false;

    void writeBytes(const Bytes& bytes) {
        size_t sent = 0;
        ASSERT_EQ(t.write(bytes, sent), FtStatus::Ok);
        ASSERT_EQ(sent, bytes.size());
    }
    void writeText(const std::string& s) { writeBytes(Bytes(s.begin(), s.end())); }

    void send(const Bytes& msg) {
        if (!text)
            return writeBytes(msg);
        std::string s = "Message:";
        for (uint8_t b : msg)
            s += QByteArray(1, static_cast<char>(b)).toHex().toUpper().toStdString();
        writeText(s + "\r\n");
    }

    // Up to n bytes within the time left before end.
    Bytes readUpTo(size_t n, int64_t end) {
        Bytes out;
        while (out.size() < n) {
            uint8_t buf[600];
            size_t got = 0;
            if (t.read(std::span<uint8_t>(buf, std::min(sizeof buf, n - out.size())), got) != FtStatus::Ok)
                break;
            out.insert(out.end(), buf, buf + got);
            if (out.size() >= n || clock.nowMs() >= end)
                break;
            t.waitReadable(static_cast<int>(end - clock.nowMs()));
        }
        return out;
    }

    Bytes readFor(int ms) { return readUpTo(100000, clock.nowMs() + ms); }

    // One message within ms.
    std::optional<Bytes> receive(int ms = 200) {
        const int64_t end = clock.nowMs() + ms;
        if (!text) {
            Bytes m = readUpTo(4, end);
            if (m.size() < 4 || m[3] < 4)
                return std::nullopt;
            const Bytes rest = readUpTo(m[3] - 4u, end);
            m.insert(m.end(), rest.begin(), rest.end());
            return m.size() == m[3] ? std::optional(m) : std::nullopt;
        }
        Bytes head = readUpTo(16, end);
        if (head.size() < 16 || std::string(head.begin(), head.begin() + 8) != "Message:")
            return std::nullopt;
        const QByteArray lengthHex(reinterpret_cast<const char*>(head.data()) + 14, 2);
        bool ok = false;
        const size_t n = lengthHex.toUInt(&ok, 16);
        if (!ok || n < 4)
            return std::nullopt;
        const Bytes rest = readUpTo(2 * n + 9 - 16, end);
        head.insert(head.end(), rest.begin(), rest.end());
        if (head.size() != 2 * n + 9)
            return std::nullopt;
        lastText = std::string(head.begin(), head.end());
        const QByteArray digits = QByteArray::fromRawData(reinterpret_cast<const char*>(head.data()) + 8,
                                                          static_cast<qsizetype>(2 * n));
        const QByteArray bytes = QByteArray::fromHex(digits);
        return Bytes(bytes.begin(), bytes.end());
    }

    // Messages until one of the type (and answer code, if given) arrives within ms.
    std::optional<Bytes> await(uint8_t type, int ms = 200, std::optional<uint8_t> code = std::nullopt) {
        const int64_t end = clock.nowMs() + ms;
        while (clock.nowMs() < end) {
            auto m = receive(static_cast<int>(end - clock.nowMs()));
            if (!m)
                return std::nullopt;
            if ((*m)[0] == type && (!code || (*m)[5] == *code))
                return m;
        }
        return std::nullopt;
    }

    std::string lastText; // the last text reply, whole
};

} // namespace vesk::test
