/*
 * Turns the 32-byte records of both controller versions into TPristup entries and provides the
 * texts the grid shows for them. A record's event byte decides where its identifier and its text
 * start. BCD date bytes become a day-count time stamp measured from 30.12.1899, through the
 * civil-day conversions below, and AccessDateText turns such a stamp back into d.m.yyyy text.
 * Version 1 event names come from a table indexed by code. Version 2 names come from a list of
 * code and name pairs, which V2AccessEventCode also searches from name to code. A record with a
 * broken date is kept with a stamp of 0 rather than dropped.
 */
#include "controllers/AccessRecords.h"

#include "base/Utf8KeepingBytes.h"
#include "controllers/ardel1/ArdelV1LastMedium.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// Indexed by the version 1 event byte: code 0 is "Karta" and code 15 is "Firmware". Codes from 16
// up fall back to the "? (xx)" text.
const char* const kV1Events[] = {
    "Karta",          "Master karta",      "iButton",      "Master iButton", "Start systému",  "Delete karta",
    "Delete iButton", "Read karta",        "Read iButton", "Access karta",   "Access iButton", "USB přístup",
    "Vesk přístup",   "Otevření zařízení", "Odchod",       "Firmware",
};

struct V2Event {
    int code;
    const char* name;
};
// The version 2 codes have gaps (2, 3, 6, 8 and 10 are absent), so this is a list searched in
// order rather than an index.
constexpr V2Event kV2Events[] = {
    {0, "Uživatel"},  {1, "Master"},     {4, "Start"}, {5, "Delete"},    {7, "Čtení"},
    {9, "Přístup"},   {11, "USB"},       {12, "Vesk"}, {13, "Otevření"}, {14, "Odchod"},
    {15, "Firmware"}, {16, "Bluetooth"}, {17, "Data"}, {18, "Text"},     {19, "Havárie"},
};

// Only the low byte is shown. Code 300 gives "? (2C)", and -1 gives "? (FF)".
QString unknownCode(int code) {
    return QStringLiteral("? (%1)").arg(code & 0xFF, 2, 16, QChar(u'0')).toUpper();
}

// Each byte becomes two upper-case hex digits with no separator: {0x0a, 0xff} gives "0AFF". An
// empty span gives an empty string.
QString hexOf(std::span<const uint8_t> bytes) {
    QString out;
    for (uint8_t b : bytes)
        out += QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper();
    return out;
}

// The bytes from `from` up to the record's end, stopping at the first byte below 32 or 255.
QString textFrom(std::span<const uint8_t> record, size_t from) {
    QByteArray text;
    // A control byte or 255 ends the text, even in the middle of the record. Starting from byte 17
    // of a 32-byte record, at most 15 bytes are read.
    for (size_t k = from; k < record.size() && record[k] >= 32 && record[k] != 0xFF; ++k)
        text += static_cast<char>(record[k]);
    return decodeUtf8KeepingBytes(text);
}

// -1 for a byte that is not two decimal digits.
int bcd(uint8_t b) {
    // 0x59 gives 59 and 0x5A gives -1. A -1 then fails AccessTimestamp's range check, so the stamp
    // becomes 0.
    const int hi = b >> 4;
    const int lo = b & 0x0F;
    return hi > 9 || lo > 9 ? -1 : hi * 10 + lo;
}

// Days from 1.1.1970 in the proleptic Gregorian calendar with a year 0, so that a stored year 0
// (2000) has a date like any other.
int64_t daysFromCivil(int64_t y, int m, int d) {
    // January and February are counted in the previous year, so the leap day falls at the end of
    // the shifted year. era splits off whole 400-year cycles of 146097 days, rounding down for
    // negative years. 719468 is the day count from 1.3.0000 to 1.1.1970.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};
Civil civilFromDays(int64_t z) {
    // The inverse of daysFromCivil. It shifts to a 1 March epoch, takes the 400-year era and the
    // year of the era with leap corrections, then goes back to a January-based month. A month of 1
    // or 2 belongs to the next civil year.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {era * 400 + yoe + (m <= 2), m, d};
}

// The day number of 30.12.1899, so a stamp of 0 is that date and 1.0 is 31.12.1899.
const int64_t kDay0 = daysFromCivil(1899, 12, 30);

// This is called with the stored two-digit year, so year 0 counts as a leap year, just as 2000
// does.
bool leap(int y) {
    return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

int daysIn(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// A corrupted date (not BCD, out of range) keeps the record with the time stamp 0 rather than
// dropping what else it says.
double stampOrZero(int year, int month, int day, int hour, int minute, int second) {
    return AccessTimestamp(year, month, day, hour, minute, second).value_or(0.0);
}

} // namespace

std::optional<double> AccessTimestamp(int year, int month, int day, int hour, int minute, int second) {
    if (year < 0 || year > 99 || month < 1 || month > 12 || day < 1 || day > daysIn(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // The year is taken literally, so the stamps are large negative day counts. For example,
    // 1.1.0000 gives -719528 - (-25569) = -693959, and at 12:00 the stamp is -693959.5.
    const double days = static_cast<double>(daysFromCivil(year, month, day) - kDay0);
    // Time is added away from zero as the day count's sign goes, as the date-time type keeps it.
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    return days < 0 ? days - fraction : days + fraction;
}

QString AccessDateText(double timestamp, bool withSeconds) {
    // Non-finite stamps, and stamps beyond 1e7 days, give an empty text. The stamp 0 of a broken
    // record prints as "30.12.1899 0:00".
    if (!std::isfinite(timestamp) || std::fabs(timestamp) > 1e7)
        return QString();
    const double whole = std::trunc(timestamp);
    // The fraction is taken by its magnitude, matching AccessTimestamp's away-from-zero rule:
    // -693959.5 gives 43200 seconds, which is 12:00.
    const double fraction = std::fabs(timestamp - whole);
    int64_t seconds = std::llround(fraction * 86400.0);
    int64_t dayNumber = static_cast<int64_t>(whole);
    // Rounding can produce a full 86400 seconds. The time then rolls over by one day in the
    // direction of the stamp's sign.
    if (seconds >= 86400) {
        seconds -= 86400;
        dayNumber += timestamp < 0 ? -1 : 1;
    }
    const Civil c = civilFromDays(dayNumber + kDay0);
    QString year;
    // Stored years come back as 20yy: year 4 prints as 2004 and year 24 as 2024. Other years print
    // as they are. Minutes are padded to two digits; the hour is not padded.
    if (c.year >= 0 && c.year < 10)
        year = QStringLiteral("200") + QString::number(c.year);
    else if (c.year >= 10 && c.year <= 99)
        year = QStringLiteral("20") + QString::number(c.year);
    else
        year = QString::number(c.year);
    QString text = QStringLiteral("%1.%2.%3 %4:%5")
                       .arg(c.day)
                       .arg(c.month)
                       .arg(year)
                       .arg(seconds / 3600)
                       .arg((seconds / 60) % 60, 2, 10, QChar(u'0'));
    if (withSeconds)
        text += QStringLiteral(":%1").arg(seconds % 60, 2, 10, QChar(u'0'));
    return text;
}

QString V1AccessEventName(int code) {
    if (code >= 0 && code < static_cast<int>(std::size(kV1Events)))
        return QString::fromUtf8(kV1Events[code]);
    return unknownCode(code);
}

QString V2AccessEventName(int code) {
    for (const V2Event& e : kV2Events)
        if (e.code == code)
            return QString::fromUtf8(e.name);
    return unknownCode(code);
}

// The match is exact and case-sensitive against the base name only. A full grid text with a card
// type appended gives 255.
int V2AccessEventCode(const QString& name) {
    for (const V2Event& e : kV2Events)
        if (name == QString::fromUtf8(e.name))
            return e.code;
    return 255;
}

QString V2AccessEventText(int event, int cardType) {
    const QString base = V2AccessEventName(event);
    if (event == 0 || event == 1 || event == 5 || event == 7 || event == 9)
        return base + u' ' + CardTypeName2015(cardType);
    return base;
}

QString AccessEventText(ControllerVersion version, const TPristup& p) {
    return version == ControllerVersion::V1 ? V1AccessEventName(p.event)
                                            : V2AccessEventText(p.event, p.cardType);
}

// For card types 48..63 the length is in the low nibble: 55 gives 7 bytes and 48 gives 0. An
// unlisted type shows no identifier.
int V2AccessRecordIdBytes(int cardType) {
    switch (cardType) {
    case 1:
    case 4:
    case 35:
        return 4;
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
        return 7;
    case 32:
        return 5;
    case 33:
    case 64:
        return 6;
    case 34:
        return 3;
    default:
        return cardType >= 48 && cardType <= 63 ? cardType - 48 : 0;
    }
}

std::optional<TPristup> DecodeV1AccessRecord(std::span<const uint8_t> r) {
    if (r.size() < kAccessRecordBytes || r[0] == kEmptyAccessRecord)
        return std::nullopt;
    r = r.first(kAccessRecordBytes);
    TPristup p;
    p.event = r[0];
    p.timestamp = stampOrZero(bcd(r[1]), bcd(r[2]), bcd(r[3]), bcd(r[4]), bcd(r[5]), 0);
    // Bytes 1..5 are the BCD year, month, day, hour and minute; version 1 stores no seconds. The
    // identifier starts at byte 6, with a length chosen by the event; any event not listed below
    // takes 10 bytes. The name starts at byte 16.
    size_t idBytes = 10;
    switch (r[0]) {
    case 0:
    case 1:
    case 5:
    case 9:
        idBytes = 5;
        break;
    case 2:
    case 3:
    case 6:
    case 10:
        idBytes = 6;
        break;
    case 4:
    case 11:
    case 12:
        idBytes = 2;
        break;
    case 14:
        idBytes = 1;
        break;
    default:
        break;
    }
    p.id = hexOf(r.subspan(6, idBytes));
    p.name = textFrom(r.first(kAccessRecordBytes), 16);
    return p;
}

std::optional<TPristup> DecodeV2AccessRecord(std::span<const uint8_t> r) {
    if (r.size() < kAccessRecordBytes || r[0] == kEmptyAccessRecord)
        return std::nullopt;
    r = r.first(kAccessRecordBytes);
    TPristup p;
    p.event = r[0];
    p.reader = r[1];
    p.cardType = r[8];
    // Byte 1 is the reader, bytes 2..7 are the BCD year through the second, and byte 8 is the card
    // type.
    p.timestamp = stampOrZero(bcd(r[2]), bcd(r[3]), bcd(r[4]), bcd(r[5]), bcd(r[6]), bcd(r[7]));
    // Events 4, 11, 12 and 19 take their identifier from byte 8 itself, so the card-type byte is
    // shown as part of it; event 4 shows bytes 8..12. Every other event reads
    // V2AccessRecordIdBytes(byte 8) bytes from byte 9.
    switch (r[0]) {
    case 4:
        p.id = hexOf(r.subspan(8, 5));
        break;
    case 11:
    case 12:
        p.id = hexOf(r.subspan(8, 1));
        break;
    case 19:
        p.id = hexOf(r.subspan(8, 2));
        break;
    default:
        p.id = hexOf(r.subspan(9, static_cast<size_t>(V2AccessRecordIdBytes(r[8]))));
        break;
    }
    switch (r[0]) {
    case 17: {
        // The length byte may claim more than the record holds; the data ends with the record.
        const size_t n = std::min<size_t>(r[8], kAccessRecordBytes - 10);
        // For example, a length byte of 30 is cut to 22, which shows bytes 10..31.
        p.name = hexOf(r.subspan(10, n));
        break;
    }
    case 18:
        p.name = textFrom(r, 9);
        break;
    case 11:
    case 12:
    case 14:
    case 16:
    case 19:
        p.name = textFrom(r, 17);
        break;
    default:
        p.name = textFrom(r, 15);
        break;
    }
    return p;
}

std::optional<TPristup> DecodeAccessRecord(ControllerVersion version, std::span<const uint8_t> record) {
    return version == ControllerVersion::V1 ? DecodeV1AccessRecord(record) : DecodeV2AccessRecord(record);
}

} // namespace vesk
