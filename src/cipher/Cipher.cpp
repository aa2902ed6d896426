/*
 * Implements the units' byte cipher and its uses. EncipherBlock walks the block and the key
 * cyclically, keeping the previous position and a chain byte. DecipherBlock replays the steps from
 * last to first, recomputing each step's position and key index from the step number. The
 * multi-key wrappers, the encipher-and-check loop and the password blocks are built on these two
 * routines. Operations are chosen by the low four bits of the byte just written: forwardOp and
 * inverseOp do the ones local to a byte, and both routines do operations 2 and 4 on the block.
 */
#include "cipher/Cipher.h"

#include "base/Utf8KeepingBytes.h"
#include "cipher/SecureRandom.h"

#include <algorithm>
#include <vector>

namespace vesk {

namespace {

// The count is taken mod 8, so rotl(0x81, 9) equals rotl(0x81, 1), which is 0x03.
uint8_t rotl(uint8_t x, unsigned s) {
    s &= 7;
    return s == 0 ? x : static_cast<uint8_t>((x << s) | (x >> (8 - s)));
}

uint8_t rotr(uint8_t x, unsigned s) {
    s &= 7;
    return s == 0 ? x : static_cast<uint8_t>((x >> s) | (x << (8 - s)));
}

// Swapping two differing bits is the same as flipping both. For example, x = 0x01 with p = 0 and q
// = 3 gives 0x08.
uint8_t swapbits(uint8_t x, unsigned p, unsigned q) {
    p &= 7;
    q &= 7;
    const unsigned bp = (x >> p) & 1u;
    const unsigned bq = (x >> q) & 1u;
    if (bp == bq)
        return x;
    return static_cast<uint8_t>(x ^ ((1u << p) | (1u << q)));
}

// Everything one step's operation reads besides the transformed byte.
struct StepOperands {
    const CodeTable& t;
    uint8_t c; // key byte
    uint8_t d; // the new byte at position i; its low four bits select the operation
    uint8_t a; // key index
    uint8_t i; // position
};

// The bit-moving operations and XORs; the exchange with the mirror byte (4) and the XOR with it
// (2) need the block and are done by the callers.
uint8_t forwardOp(uint8_t e, const StepOperands& o) {
    const CodeTable& t = o.t;
    // Operation 8 reads the two entries after T[c]; the units wrap them around the table.
    const uint8_t next1 = t[static_cast<uint8_t>(o.c + 1)];
    const uint8_t next2 = t[static_cast<uint8_t>(o.c + 2)];
    switch (o.d & 15) {
    case 0:
        return rotl(e, o.d / 16);
    case 1:
        return e ^ t[o.d];
    case 3:
        return e ^ o.a;
    case 5:
        return e ^ o.i;
    case 6:
        return rotl(e, o.a);
    case 7:
        return rotl(e, o.i);
    case 8:
        return swapbits(e, next1, next2);
    case 9:
        return swapbits(e, o.a, o.i);
    case 10:
        return rotl(e, static_cast<uint8_t>(o.i + o.a));
    case 11:
        return rotl(e, o.c / 16);
    case 12:
        return rotl(e, t[o.c]);
    case 13:
        return rotl(e, o.d / 32);
    case 14:
        return swapbits(e, o.c / 16, o.d / 16);
    case 15:
        return swapbits(e, o.c / 8, o.d / 32);
    default:
        return e; // 2 and 4
    }
}

// Deciphering must call this with the same operands as enciphering, including d, the byte written
// at position i. That is why DecipherBlock undoes the transform of position j before it restores
// position i.
uint8_t inverseOp(uint8_t h, const StepOperands& o) {
    const CodeTable& t = o.t;
    switch (o.d & 15) {
    case 0:
        return rotr(h, o.d / 16);
    case 6:
        return rotr(h, o.a);
    case 7:
        return rotr(h, o.i);
    case 10:
        return rotr(h, static_cast<uint8_t>(o.i + o.a));
    case 11:
        return rotr(h, o.c / 16);
    case 12:
        return rotr(h, t[o.c]);
    case 13:
        return rotr(h, o.d / 32);
    default:
        return forwardOp(h, o); // XORs and bit exchanges are their own inverses
    }
}

} // namespace

void EncipherBlock(const CodeTable& t, std::span<const uint8_t> key, std::span<uint8_t> block, int steps) {
    const size_t len = block.size();
    const size_t keyLen = key.size();
    if (len == 0 || keyLen == 0)
        return;
    // i is the current position, a the key index, j the position of the step before, and b the
    // chain byte mixed into the next write. The first step has no previous byte, so it only sets b
    // to t[1] for the second step.
    size_t i = 0, a = 0, j = 0;
    bool haveJ = false;
    uint8_t b = t[0];
    for (int s = 0; s < steps; ++s) {
        const uint8_t c = key[a];
        // The new byte mixes the table entry of the key byte, the table entry of the chain byte,
        // and the current byte.
        const uint8_t d = t[c] ^ t[b] ^ block[i];
        block[i] = d;
        if (!haveJ) {
            b = t[1];
        } else {
            const uint8_t e = block[j];
            // m is the mirror of position i. When it equals j, operation 2 would XOR the byte with
            // itself, so it keeps the byte unchanged instead.
            const size_t m = len - 1 - i;
            const StepOperands o{t, c, d, static_cast<uint8_t>(a), static_cast<uint8_t>(i)};
            uint8_t r;
            switch (d & 15) {
            case 2:
                r = m == j ? e : static_cast<uint8_t>(e ^ block[m]);
                break;
            case 4:
                r = block[m];
                block[m] = e;
                break;
            default:
                r = forwardOp(e, o);
            }
            block[j] = r;
            // The transformed byte becomes the chain byte of the next step.
            b = r;
        }
        // j takes i before i advances, and both i and a wrap to 0, so step s always works at
        // position s mod len with key index s mod keyLen.
        a = a + 1 == keyLen ? 0 : a + 1;
        j = i;
        haveJ = true;
        i = i + 1 == len ? 0 : i + 1;
    }
}

void DecipherBlock(const CodeTable& t, std::span<const uint8_t> key, std::span<uint8_t> block, int steps) {
    const size_t len = block.size();
    const size_t keyLen = key.size();
    if (len == 0 || keyLen == 0)
        return;
    // When step s is undone, every later step has already been undone, so the block is exactly as
    // step s left it. block[i] is therefore its d, and block[j] is its transformed byte.
    for (int s = steps - 1; s >= 0; --s) {
        const size_t i = static_cast<size_t>(s) % len;
        const size_t a = static_cast<size_t>(s) % keyLen;
        const uint8_t c = key[a];
        // Step 0 transformed no earlier byte, so only its XOR is undone.
        if (s > 0) {
            const size_t j = static_cast<size_t>(s - 1) % len;
            const uint8_t d = block[i];
            const uint8_t h = block[j];
            const size_t m = len - 1 - i;
            const StepOperands o{t, c, d, static_cast<uint8_t>(a), static_cast<uint8_t>(i)};
            uint8_t r;
            switch (d & 15) {
            case 2:
                r = m == j ? h : static_cast<uint8_t>(h ^ block[m]);
                break;
            case 4:
                r = block[m];
                block[m] = h;
                break;
            default:
                r = inverseOp(h, o);
            }
            block[j] = r;
        }
        // This rebuilds the chain byte step s used. For steps 0 and 1 it is t[0] and t[1];
        // otherwise it is the byte step s-1 wrote at its j, position (s-2) mod len, which is back
        // in place now that step s's own transform is undone.
        const uint8_t chain = s == 0 ? t[0] : s == 1 ? t[1] : block[static_cast<size_t>(s - 2) % len];
        // XOR with the same two table entries undoes the write of the forward step.
        block[i] = block[i] ^ t[c] ^ t[chain];
    }
}

void EncipherBlockKeys(const CodeTable& table, CipherKeys keys, std::span<uint8_t> block, int steps) {
    for (const auto& key : keys)
        EncipherBlock(table, key, block, steps);
}

void DecipherBlockKeys(const CodeTable& table, CipherKeys keys, std::span<uint8_t> block, int steps) {
    // Keys are undone in reverse order because each keying was applied on top of the one before.
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        DecipherBlock(table, *it, block, steps);
}

bool DeciphersBack(const CodeTable& table, CipherKeys keys, std::span<const uint8_t> plain,
                   std::span<const uint8_t> enciphered, int steps) {
    if (plain.size() != enciphered.size())
        return false;
    // Works on a copy, because the enciphered input is read-only and must stay unchanged.
    std::vector<uint8_t> work(enciphered.begin(), enciphered.end());
    DecipherBlockKeys(table, keys, work, steps);
    return std::equal(work.begin(), work.end(), plain.begin());
}

int EncipherRedrawing(const CodeTable& table, CipherKeys keys, std::span<uint8_t> block, int steps,
                      const std::function<void(std::span<uint8_t>)>& draw, int maxAttempts) {
    std::vector<uint8_t> plain(block.size());
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        draw(block);
        // The drawn plaintext is saved before enciphering so that the check can compare against
        // it.
        std::copy(block.begin(), block.end(), plain.begin());
        EncipherBlockKeys(table, keys, block, steps);
        if (DeciphersBack(table, keys, plain, block, steps))
            return attempt;
    }
    // After the last failed attempt, the block holds that attempt's enciphered bytes.
    return 0;
}

std::array<uint8_t, 16> PasswordBytes16(const QString& password) {
    std::array<uint8_t, 16> out{};
    const QByteArray bytes = encodeUtf8KeepingBytes(password);
    // out starts zeroed, so a password shorter than 16 bytes is zero-padded, and any bytes beyond
    // 16 are cut.
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), 16), out.begin());
    return out;
}

std::array<uint8_t, 16> LoginResponseBlock(const CodeTable& table, const LoginKey& challenge,
                                           const QString& password) {
    std::array<uint8_t, 16> block = PasswordBytes16(password);
    EncipherBlock(table, challenge, block, kLoginSteps);
    return block;
}

std::array<uint8_t, 16> ReaderLoginResponseBlock(const CodeTable& table, const LoginKey& challenge,
                                                 const QString& password) {
    std::array<uint8_t, 16> block{};
    // The random bytes are written first and the password then overwrites the front, so random
    // bytes remain only after a password shorter than 16 bytes.
    FillSecureRandom(block);
    const QByteArray bytes = encodeUtf8KeepingBytes(password);
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), 16), block.begin());
    EncipherBlock(table, challenge, block, kLoginSteps);
    return block;
}

} // namespace vesk
