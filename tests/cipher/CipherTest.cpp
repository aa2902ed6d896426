#include "cipher/Cipher.h"
#include "base/Utf8KeepingBytes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vesk {
namespace {

using Bytes = std::vector<uint8_t>;

// T[x] = x + 1 (mod 256): simple enough to follow by hand, yet T[x] differs from x, so a step
// that uses a byte where it should use its table entry shows.
CodeTable plusOneTable() {
    CodeTable t{};
    for (int x = 0; x < 256; ++x)
        t[static_cast<size_t>(x)] = static_cast<uint8_t>(x + 1);
    return t;
}

CodeTable randomTable(std::mt19937& rng) {
    CodeTable t{};
    for (auto& b : t)
        b = static_cast<uint8_t>(rng());
    return t;
}

Bytes randomBytes(std::mt19937& rng, size_t n) {
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

struct Vector {
    const char* name;
    Bytes key;
    Bytes plain;
    int steps;
    Bytes enciphered;
};

// Worked by hand with T[x] = x + 1, block length L = 4, key length K = 2; all numbers hexadecimal.
//
// "ops 8, 2 with m = j, 4, 0": key 10 21, plain 59 19 30 8F, 5 steps.
//  s0 i0 a0 c10 b=T[0]=01: d = T[10]^T[01]^59 = 11^02^59 = 4A; block 4A 19 30 8F; b = T[1] = 02.
//  s1 i1 a1 c21 b=02: d = T[21]^T[02]^19 = 22^03^19 = 38 (op 8); j0 e=4A m2:
//     swapbits(4A, T[22]=23, T[23]=24) exchanges bits 3 and 4: 0100 1010 -> 0101 0010 = 52.
//     block 52 38 30 8F; b = 52.
//  s2 i2 a0 c10 b=52: d = 11^T[52]^30 = 11^53^30 = 72 (op 2); j1 e=38 m=1=j: unchanged.
//     block 52 38 72 8F; b = 38.
//  s3 i3 a1 c21 b=38: d = 22^T[38]^8F = 22^39^8F = 94 (op 4); j2 e=72 m0: r = block[0] = 52,
//     block[0] = 72, block[2] = 52. block 72 38 52 94; b = 52.
//  s4 i0 a0 c10 b=52: d = 11^53^72 = 30 (op 0); j3 e=94 m=3: rotl(94, 30/16 = 3) = A4.
//     block 30 38 52 A4.
//
// "op 2 with m != j, op 8 at key byte FF, op 12": key FF 03, plain 2B 15 09 7D, 4 steps.
//  s0 i0 cFF: d = T[FF]^T[T[0]]^2B = 00^02^2B = 29; block 29 15 09 7D; b = 02.
//  s1 i1 c03: d = T[03]^T[02]^15 = 04^03^15 = 12 (op 2); j0 e=29 m2: r = 29^block[2] = 29^09 = 20.
//     block 20 12 09 7D; b = 20.
//  s2 i2 cFF: d = 00^T[20]^09 = 21^09 = 28 (op 8); j1 e=12: the entries after T[FF] wrap to
//     T[00] = 01 and T[01] = 02: swapbits(12, 1, 2) = 0001 0010 -> 0001 0100 = 14.
//     block 20 14 28 7D; b = 14.
//  s3 i3 c03: d = 04^T[14]^7D = 04^15^7D = 6C (op 12); j2 e=28: rotl(28, T[03] = 4) = 82.
//     block 20 14 82 6C.
const Vector kHandVectors[] = {
    {"ops 8, 2 with m = j, 4, 0", {0x10, 0x21}, {0x59, 0x19, 0x30, 0x8F}, 5, {0x30, 0x38, 0x52, 0xA4}},
    {"op 2 with m != j, op 8 at key byte FF, op 12",
     {0xFF, 0x03},
     {0x2B, 0x15, 0x09, 0x7D},
     4,
     {0x20, 0x14, 0x82, 0x6C}},
};

TEST(Cipher, HandWorkedVectors) {
    const CodeTable t = plusOneTable();
    for (const Vector& v : kHandVectors) {
        SCOPED_TRACE(v.name);
        Bytes block = v.plain;
        EncipherBlock(t, v.key, block, v.steps);
        EXPECT_EQ(block, v.enciphered);
        DecipherBlock(t, v.key, block, v.steps);
        EXPECT_EQ(block, v.plain);
    }
}

// A full login block: the password "tamprel" and nine zero bytes, key 01..08, 160 steps, under two
// tables worked by hand: the identity, and T[x] = (7x + 3) mod 256, where an operation 8 near the
// end of the table reads the entries after T[FF] from T[00] on.
TEST(Cipher, LoginBlockVectors) {
    const Bytes key{1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes plain{'t', 'a', 'm', 'p', 'r', 'e', 'l', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* table;
        int factor;
        int offset;
        Bytes enciphered;
    } cases[] = {
        {"T[x] = x",
         1,
         0,
         {0x92, 0x56, 0x7B, 0x72, 0xBE, 0xEC, 0xFA, 0xDA, 0x16, 0x98, 0x30, 0xFB, 0x43, 0x36, 0x72, 0x7B}},
        {"T[x] = 7x + 3",
         7,
         3,
         {0xF7, 0x48, 0xA8, 0x6C, 0x5C, 0x5A, 0xEF, 0x00, 0x21, 0x5E, 0xE4, 0xCB, 0x0B, 0xB9, 0xC8, 0xB8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        CodeTable t{};
        for (int x = 0; x < 256; ++x)
            t[static_cast<size_t>(x)] = static_cast<uint8_t>(c.factor * x + c.offset);
        Bytes block = plain;
        EncipherBlock(t, key, block, kLoginSteps);
        EXPECT_EQ(block, c.enciphered);
        DecipherBlock(t, key, block, kLoginSteps);
        EXPECT_EQ(block, plain);
    }
}

TEST(Cipher, EvenLengthsAlwaysComeBack) {
    std::mt19937 rng(20240517);
    const std::pair<size_t, int> uses[] = {
        {16, kLoginSteps}, {16, kThreePassSteps16}, {32, kThreePassSteps32}, {48, kThreePassSteps48}};
    for (const auto& [len, steps] : uses) {
        SCOPED_TRACE(testing::Message() << "L=" << len << " N=" << steps);
        for (int round = 0; round < 300; ++round) {
            const CodeTable t = randomTable(rng);
            const Bytes key = randomBytes(rng, 8);
            const Bytes plain = randomBytes(rng, len);
            Bytes block = plain;
            EncipherBlock(t, key, block, steps);
            EXPECT_NE(block, plain);
            DecipherBlock(t, key, block, steps);
            ASSERT_EQ(block, plain) << "round " << round;
        }
    }
}

TEST(Cipher, DegenerateKeysAndTablesStillComeBack) {
    std::mt19937 rng(7);
    CodeTable fewValues{};
    for (auto& b : fewValues)
        b = static_cast<uint8_t>(rng() % 3); // many repeated entries
    CodeTable constant{};
    constant.fill(0x5A);
    const CodeTable tables[] = {fewValues, constant, CodeTable{}};
    const Bytes keys[] = {Bytes(8, 0), Bytes(8, 0xFF), randomBytes(rng, 8)};
    for (const CodeTable& t : tables) {
        for (const Bytes& key : keys) {
            for (int round = 0; round < 50; ++round) {
                const Bytes plain = randomBytes(rng, 16);
                Bytes block = plain;
                EncipherBlock(t, key, block, kLoginSteps);
                DecipherBlock(t, key, block, kLoginSteps);
                ASSERT_EQ(block, plain);
            }
        }
    }
}

// At an odd length the middle position is its own mirror, and operation 4 there moves the new
// byte away before the peer can read it back. L = 3, T[x] = x + 1, key 10, 2 steps:
//  s0 i0: d = T[10]^T[01]^13 = 11^02^13 = 00. s1 i1: d = T[10]^T[02]^16 = 11^03^16 = 04 (op 4),
//  m = 1 = i: r = block[1] = 04, block[1] = e = 00, block[0] = 04 -> 04 00 00.
//  Deciphering reads d = 00 (op 0, no change), then block[1] = 00^11^03 = 12, block[0] =
//  04^11^02 = 17: 17 12 00 instead of 13 16 00.
TEST(Cipher, OddLengthMiddleExchangeLosesAByte) {
    const CodeTable t = plusOneTable();
    const Bytes key{0x10};
    Bytes block{0x13, 0x16, 0x00};
    EncipherBlock(t, key, block, 2);
    EXPECT_EQ(block, (Bytes{0x04, 0x00, 0x00}));
    DecipherBlock(t, key, block, 2);
    EXPECT_EQ(block, (Bytes{0x17, 0x12, 0x00}));
}

TEST(Cipher, RedrawingGivesBlocksThePeerCanDecipher) {
    // Parameters of a chip command at level 2: 15 bytes, enciphered with the login key and then
    // with 8 random bytes that travel after them, 45 steps each.
    std::mt19937 rng(99);
    const Bytes fixedPart{1, 2, 3, 4, 5, 6, 7};
    int lostByTheBook = 0;
    for (int round = 0; round < 200; ++round) {
        const CodeTable t = randomTable(rng);
        const Bytes loginKey = randomBytes(rng, 8);
        Bytes appended(8);

        // By the book, without redrawing: some contents do not come back.
        Bytes plain = fixedPart;
        const Bytes tail = randomBytes(rng, 8);
        plain.insert(plain.end(), tail.begin(), tail.end());
        appended = randomBytes(rng, 8);
        Bytes block = plain;
        EncipherBlockKeys(t, {loginKey, appended}, block, 45);
        if (!DeciphersBack(t, {loginKey, appended}, plain, block, 45))
            ++lostByTheBook;

        Bytes drawn(15);
        const int attempts = EncipherRedrawing(t, {loginKey, appended}, drawn, 45, [&](std::span<uint8_t> b) {
            std::copy(fixedPart.begin(), fixedPart.end(), b.begin());
            for (size_t k = fixedPart.size(); k < b.size(); ++k)
                b[k] = static_cast<uint8_t>(rng());
            for (auto& k : appended)
                k = static_cast<uint8_t>(rng());
        });
        ASSERT_GT(attempts, 0);
        Bytes back = drawn;
        DecipherBlockKeys(t, {loginKey, appended}, back, 45);
        EXPECT_TRUE(std::equal(fixedPart.begin(), fixedPart.end(), back.begin()));
    }
    EXPECT_GT(lostByTheBook, 20); // about three in ten
    EXPECT_LT(lostByTheBook, 110);
}

TEST(Cipher, RedrawingGivesUpAfterTheBound) {
    const CodeTable t = plusOneTable();
    const Bytes key{0x10};
    Bytes block(3);
    int draws = 0;
    const int attempts = EncipherRedrawing(
        t, {key}, block, 2,
        [&](std::span<uint8_t> b) {
            ++draws;
            b[0] = 0x13; // always the content that loses a byte
            b[1] = 0x16;
            b[2] = 0x00;
        },
        5);
    EXPECT_EQ(attempts, 0);
    EXPECT_EQ(draws, 5);
}

TEST(Cipher, TwoKeysAreUndoneInReverseOrder) {
    std::mt19937 rng(3);
    const CodeTable t = randomTable(rng);
    const Bytes k1 = randomBytes(rng, 8), k2 = randomBytes(rng, 8);
    const Bytes plain = randomBytes(rng, 16);
    Bytes block = plain;
    EncipherBlockKeys(t, {k1, k2}, block, kThreePassSteps16);
    Bytes manual = plain;
    EncipherBlock(t, k1, manual, kThreePassSteps16);
    EncipherBlock(t, k2, manual, kThreePassSteps16);
    EXPECT_EQ(block, manual);
    Bytes wrongOrder = block;
    DecipherBlockKeys(t, {k2, k1}, wrongOrder, kThreePassSteps16);
    EXPECT_NE(wrongOrder, plain);
    DecipherBlockKeys(t, {k1, k2}, block, kThreePassSteps16);
    EXPECT_EQ(block, plain);
}

TEST(Cipher, PasswordBlocks) {
    const CodeTable t = plusOneTable();
    const LoginKey challenge{1, 2, 3, 4, 5, 6, 7, 8};

    const auto cut = PasswordBytes16(QStringLiteral("abcdefghijklmnopqrst"));
    const QByteArray first16("abcdefghijklmnop");
    EXPECT_EQ(Bytes(cut.begin(), cut.end()), Bytes(first16.begin(), first16.end()));
    const auto padded = PasswordBytes16(QStringLiteral("tamprel"));
    EXPECT_EQ(Bytes(padded.begin() + 7, padded.end()), Bytes(9, 0));
    // A password from a file in another encoding is sent as the bytes the file holds.
    const auto latin2 = PasswordBytes16(decodeUtf8KeepingBytes("t\xE1mprel\xC8"));
    EXPECT_EQ(Bytes(latin2.begin(), latin2.begin() + 9),
              (Bytes{'t', 0xE1, 'm', 'p', 'r', 'e', 'l', 0xC8, 0}));

    auto login = LoginResponseBlock(t, challenge, QStringLiteral("tamprel"));
    DecipherBlock(t, challenge, login, kLoginSteps);
    EXPECT_EQ(login, padded);

    auto reader = ReaderLoginResponseBlock(t, challenge, QStringLiteral("tamprel"));
    DecipherBlock(t, challenge, reader, kLoginSteps);
    EXPECT_EQ(Bytes(reader.begin(), reader.begin() + 7), Bytes(padded.begin(), padded.begin() + 7));
}

} // namespace
} // namespace vesk
