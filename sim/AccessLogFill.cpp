/*
 * Fills a byte buffer of 32-byte slots with simulated access-log records in one of two layouts. A
 * seeded xorshift generator drives everything, so a given start value always yields the same log.
 * Timestamps advance from a fixed start and are stored as BCD; each record's event code is drawn
 * from a weighted table, and its remaining bytes get random data, owner text or 0xFF. Records are
 * written to consecutive slots from firstSlot, wrapping at the end of the buffer.
 */
#include "sim/AccessLogFill.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cstring>

namespace vesk::sim {

namespace {

constexpr size_t kSlot = 32;

// Packs two decimal digits into one byte: 59 becomes 0x59; valid only for 0..99.
uint8_t bcd(int v) {
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

// A small generator of our own: one start value gives the same log on every machine.
struct LogRandom {
    uint32_t state;
    // 32-bit xorshift with shifts 13, 17 and 5; a zero state would stay zero forever.
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Taken modulo n, so n must be positive.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

const char* const kOwners[] = {"Novak Jan", "Svobodova Eva", "Dvorak Petr", "Kralova Jana", "Cerny Tomas",
                               "Uklid",     "Servis",        "Vratnice",    "Horak Milan",  "Benesova Ivana"};

void putText(uint8_t* at, size_t room, const char* text) {
    // Copies at most room bytes and adds no terminator; the bytes after the text keep their 0xFF
    // fill.
    std::memcpy(at, text, std::min(room, std::strlen(text)));
}

void putRandom(uint8_t* at, int n, LogRandom& rnd) {
    for (int i = 0; i < n; ++i)
        at[i] = static_cast<uint8_t>(rnd.next());
}

std::array<uint8_t, kSlot> version1Record(const QDateTime& t, LogRandom& rnd) {
    // Repeated entries weight the draw: 0 occupies 4 of the 23 places.
    static constexpr uint8_t kEvents[] = {0, 0, 0, 0, 2, 2, 9,  10, 14, 14, 14,  1,
                                          3, 4, 5, 6, 7, 8, 11, 12, 13, 15, 0x21};
    std::array<uint8_t, kSlot> r;
    // Bytes that no branch sets stay 0xFF.
    r.fill(0xFF);
    r[0] = kEvents[rnd.below(static_cast<int>(std::size(kEvents)))];
    const QDate d = t.date();
    // The year is stored as two BCD digits after 2000.
    r[1] = bcd(d.year() - 2000);
    r[2] = bcd(d.month());
    r[3] = bcd(d.day());
    r[4] = bcd(t.time().hour());
    r[5] = bcd(t.time().minute());
    putRandom(&r[6], 10, rnd);
    // Owner text is added only for event codes up to 10.
    if (r[0] <= 10)
        putText(&r[16], 16, kOwners[rnd.below(static_cast<int>(std::size(kOwners)))]);
    return r;
}

std::array<uint8_t, kSlot> version2Record(const QDateTime& t, LogRandom& rnd) {
    static constexpr uint8_t kEvents[] = {0, 0, 0,  0,  0,  9,  9,  14, 14, 14, 1,  4,
                                          5, 7, 11, 12, 13, 15, 16, 17, 18, 19, 20, 0x2A};
    static constexpr uint8_t kTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 32, 33, 34, 35, 50, 58, 64, 99};
    static const char* const kTexts[] = {"Dvere otevreny nasilim", "Vypadek napajeni", "Servisni rezim",
                                         "Alarm zakriten"};
    std::array<uint8_t, kSlot> r;
    r.fill(0xFF);
    r[0] = kEvents[rnd.below(static_cast<int>(std::size(kEvents)))];
    r[1] = static_cast<uint8_t>(rnd.below(4));
    const QDate d = t.date();
    r[2] = bcd(d.year() - 2000);
    r[3] = bcd(d.month());
    r[4] = bcd(d.day());
    r[5] = bcd(t.time().hour());
    r[6] = bcd(t.time().minute());
    r[7] = bcd(t.time().second());
    // The event code decides the layout of bytes 8 onward.
    switch (r[0]) {
    case 17: // data: the length byte may claim more than the record holds
        r[8] = static_cast<uint8_t>(1 + rnd.below(40));
        putRandom(&r[9], 23, rnd);
        break;
    case 18:
        r[8] = 0;
        putText(&r[9], 23, kTexts[rnd.below(static_cast<int>(std::size(kTexts)))]);
        break;
    case 4:
        putRandom(&r[8], 5, rnd);
        break;
    case 11:
    case 12:
    case 16:
    case 19:
        putRandom(&r[8], 2, rnd);
        putText(&r[17], 15, kOwners[rnd.below(static_cast<int>(std::size(kOwners)))]);
        break;
    case 14:
    case 13:
    case 15:
        r[8] = 0;
        break;
    default:
        r[8] = kTypes[rnd.below(static_cast<int>(std::size(kTypes)))];
        putRandom(&r[9], 6, rnd);
        putText(&r[15], 17, kOwners[rnd.below(static_cast<int>(std::size(kOwners)))]);
        break;
    }
    return r;
}

} // namespace

void FillAccessLog(Bytes& records, int format, int count, int firstSlot, uint32_t start) {
    // Trailing bytes that do not fill a whole slot are ignored; a buffer smaller than one slot is
    // left untouched.
    const size_t slotCount = records.size() / kSlot;
    if (slotCount == 0)
        return;
    // A zero start is replaced by 1, since the generator would otherwise output only zeros.
    LogRandom rnd{start ? start : 1u};
    QDateTime t(QDate(2024, 1, 8), QTime(6, 0, 0));
    // The count is capped at the number of slots, so no slot is written twice in one call.
    const int written = std::min<int>(count, static_cast<int>(slotCount));
    for (int i = 0; i < written; ++i) {
        // Busy mornings, quiet nights: a few minutes between records, now and then a night.
        t = t.addSecs(60 + rnd.below(600) + (rnd.below(40) == 0 ? 10 * 3600 : 0));
        // Every format other than 1 uses the second layout.
        const auto r = format == 1 ? version1Record(t, rnd) : version2Record(t, rnd);
        // A negative firstSlot counts as 0, and the slot wraps: with 100 slots, firstSlot 98 and i
        // = 3, the record goes to slot 1.
        const size_t slot =
            (static_cast<size_t>(std::max(firstSlot, 0)) + static_cast<size_t>(i)) % slotCount;
        std::copy(r.begin(), r.end(), records.begin() + static_cast<std::ptrdiff_t>(slot * kSlot));
    }
}

} // namespace vesk::sim
