/*
 * Checks the key used to enter super mode. ParseSuperModeKey reads 16 byte values from the first
 * line of text, ReadSuperModeKey and TryV1SuperMode load the key file by path, and
 * SuperModeChallengeResponse mixes the key with an 8-byte login challenge. The scripted transport
 * records what the link writes, which shows that a missing or unparsable key stops the attempt
 * before any traffic.
 */
#include "cipher/SuperModeKey.h"
#include "link/ArdelV1Protocol.h"
#include "support/ScriptedTransport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Only the first line counts, and it needs 16 fields. Blanks and CR are trimmed, and each number
// keeps only its low byte: 300 gives 300 - 256 = 44 and -1 gives 255. "$" and "0x" mark
// hexadecimal, and fields after the sixteenth are ignored. A word, an empty field or a number of
// 2^32 or more refuses the key.
TEST(SuperModeKey, ParsesTheFirstLine) {
    const struct {
        const char* name;
        const char* text;
        std::optional<std::vector<uint8_t>> key;
    } cases[] = {
        {"plain", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
         std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"blanks, CR LF and a second line", " 1, 2 ,3,4,5,6,7,8,9,10,11,12,13,14,15, 16 \r\n99,99\r\n",
         std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"low bytes, signs and hexadecimal", "300,-1,$FF,0x10,256,0,0,0,0,0,0,0,0,0,0,7",
         std::vector<uint8_t>{44, 255, 255, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}},
        {"fields after the sixteenth are ignored", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,x,y",
         std::vector<uint8_t>(16, 1)},
        {"fifteen numbers", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15", std::nullopt},
        {"a word", "1,2,3,4,5,six,7,8,9,10,11,12,13,14,15,16", std::nullopt},
        {"an empty field", "1,2,3,4,5,,7,8,9,10,11,12,13,14,15,16", std::nullopt},
        {"the key on the second line", "\n1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", std::nullopt},
        {"beyond 32 bits", "4294967296,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto key = ParseSuperModeKey(QByteArray(c.text));
        ASSERT_EQ(key.has_value(), c.key.has_value());
        if (key) {
            EXPECT_EQ(std::vector<uint8_t>(key->begin(), key->end()), *c.key);
        }
    }
}

TEST(SuperModeKey, WithoutAKeyNothingIsSent) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("SuperMode.txt"));
    const QString shortKey = dir.filePath(QStringLiteral("short.txt"));
    QFile f(shortKey);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three numbers are too few to form a key.
    f.write("1,2,3");
    f.close();

    VirtualClock clock;
    Link link(clock);
    auto t = std::make_unique<test::ScriptedTransport>(clock);
    auto* wire = t.get();
    link.attach(std::move(t));
    EXPECT_FALSE(ReadSuperModeKey(missing));
    EXPECT_FALSE(TryV1SuperMode(link, missing));
    EXPECT_FALSE(TryV1SuperMode(link, shortKey));
    // Both attempts return false before any byte reaches the transport.
    EXPECT_TRUE(wire->written.empty());
}

// The response to a challenge pins the rotation amounts the controllers' firmware uses.
TEST(SuperModeKey, ChallengeResponse) {
    // Challenge byte i is mixed with key bytes i and i + 8, so setting bytes 0, 7, 8 and 15 covers
    // both halves for two challenge positions.
    MaintenanceKey key{};
    key[0] = 0x01;
    key[8] = 0x01;
    key[7] = 0x80;
    key[15] = 0xFF;
    LoginKey challenge{};
    challenge[0] = 0x01;
    challenge[7] = 0x10;
    const auto r = SuperModeChallengeResponse(key, challenge);
    EXPECT_EQ(r[0], 0x08 ^ 0x20);           // rotl(01, 3) ^ rotl(01, 5)
    EXPECT_EQ(r[8], 0x20 + 0x08);           // rotl(01, 5) + rotl(01, 3)
    EXPECT_EQ(r[7], 0x04 ^ 0x02);           // rotl(80, 3) ^ rotl(10, 5)
    // The second half adds instead of XORing and wraps at a byte: 0xFF + 0x80 is 0x17F, kept as
    // 0x7F.
    EXPECT_EQ(r[15], (0xFF + 0x80) & 0xFF); // rotl(FF, 5) + rotl(10, 3)
    EXPECT_EQ(r[1], 0);
}

} // namespace
} // namespace vesk
