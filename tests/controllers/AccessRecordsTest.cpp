/*
 * Tests the decoding of single access records for controller versions 1 and 2, their rendering as
 * AccessRow text, and the CSV file the log is saved to and opened from. accessRecordOf builds each
 * record by placing the given leading bytes in front of 0xFF erased memory. putText then writes
 * names or text at fixed offsets. Each case states the date, type, reader, ID and name text that
 * AccessRowOf must produce.
 */
#include "controllers/AccessRecords.h"
#include "controllers/AccessLogCsv.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vesk {
namespace {

using RecordBytes = std::array<uint8_t, kAccessRecordBytes>;

// A record with the given leading bytes and 0xFF after them (erased memory).
RecordBytes accessRecordOf(std::initializer_list<uint8_t> head) {
    RecordBytes r;
    r.fill(0xFF);
    std::copy(head.begin(), head.end(), r.begin());
    return r;
}

void putText(RecordBytes& r, size_t at, const char* text) {
    // Copies up to the text's NUL or the record's end, whichever comes first, and writes no
    // terminator.
    for (size_t i = 0; text[i] && at + i < r.size(); ++i)
        r[at + i] = static_cast<uint8_t>(text[i]);
}

TEST(AccessRecordCodec, Version1Records) {
    struct Case {
        RecordBytes bytes;
        const char* date;
        const char* type;
        const char* id;
        const char* name;
    };
    // Byte 0 is the event and bytes 1 to 5 are a BCD year, month, day, hour and minute. The ID
    // starts at byte 6, and its length depends on the event: five bytes for Karta and ten for
    // Otevření zařízení.
    RecordBytes named = accessRecordOf({0, 0x09, 0x12, 0x31, 0x23, 0x05, 1, 2, 3, 4, 5, 6, 7});
    putText(named, 16, "Jan Novak");
    named[25] = 0x00; // ends "Jan Novak"
    // An unknown event shows its code in hex, as in "? (20)" for 0x20, with a ten-byte ID.
    const Case cases[] = {
        {named, "31.12.2009 23:05", "Karta", "0102030405", "Jan Novak"},
        {accessRecordOf({3, 0x10, 0x01, 0x02, 0x07, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11}),
         "2.1.2010 7:00", "Master iButton", "AABBCCDDEEFF", ""},
        {accessRecordOf({4, 0x00, 0x02, 0x29, 0x00, 0x59, 0x12, 0x34, 0x56}), "29.2.2000 0:59",
         "Start systému", "1234", ""},
        {accessRecordOf({14, 0x99, 0x06, 0x15, 0x12, 0x30, 0x07, 0x08}), "15.6.2099 12:30", "Odchod", "07",
         ""},
        {accessRecordOf({13, 0x26, 0x03, 0x01, 0x08, 0x15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "1.3.2026 8:15",
         "Otevření zařízení", "0102030405060708090A", ""},
        {accessRecordOf({0x20, 0x26, 0x03, 0x01, 0x08, 0x15}), "1.3.2026 8:15", "? (20)",
         "FFFFFFFFFFFFFFFFFFFF", ""},
    };
    for (const Case& c : cases) {
        const auto p = DecodeV1AccessRecord(c.bytes);
        ASSERT_TRUE(p) << c.type;
        const AccessRow row = AccessRowOf(ControllerVersion::V1, *p);
        EXPECT_EQ(row.date, QString::fromUtf8(c.date));
        EXPECT_EQ(row.type, QString::fromUtf8(c.type));
        EXPECT_EQ(row.id, QString::fromUtf8(c.id));
        EXPECT_EQ(row.name, QString::fromUtf8(c.name));
    }
}

TEST(AccessRecordCodec, EmptyShortAndCorruptedRecords) {
    // A first byte of 0xFF marks an empty slot, so neither decoder returns a record.
    EXPECT_FALSE(DecodeV1AccessRecord(accessRecordOf({0xFF, 0x10, 0x01, 0x01})));
    EXPECT_FALSE(DecodeV2AccessRecord(accessRecordOf({0xFF, 0x01, 0x10, 0x01, 0x01})));
    const RecordBytes whole = accessRecordOf({0, 0x10, 0x01, 0x01});
    // A span of 31 bytes is shorter than a record, so both decoders refuse it.
    EXPECT_FALSE(DecodeV1AccessRecord(std::span(whole).first(31)));
    EXPECT_FALSE(DecodeV2AccessRecord(std::span(whole).first(31)));
    // Not BCD, or 31 February: the record stays, its time stamp does not lie about a date.
    for (const RecordBytes& bad :
         {accessRecordOf({0, 0x1A, 0x01, 0x01, 0, 0}), accessRecordOf({0, 0x10, 0x02, 0x31, 0, 0})}) {
        // A date that is not BCD or not a real day still gives a record, with timestamp 0.
        const auto p = DecodeV1AccessRecord(bad);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->timestamp, 0.0);
    }
}

TEST(AccessRecordCodec, Version2Records) {
    struct Case {
        RecordBytes bytes;
        const char* date;
        const char* type;
        const char* reader;
        const char* id;
        const char* name;
    };
    // Version 2 adds a reader number in byte 1 and keeps seconds: bytes 2 to 7 are a BCD year,
    // month, day, hour, minute and second. Byte 8 selects the subtype text shown after the event
    // name, and an unknown subtype shows in hex, so 99 appears as "? (63)".
    RecordBytes user = accessRecordOf({0, 2, 0x25, 0x11, 0x30, 0x17, 0x45, 0x09, 1, 0xDE, 0xAD, 0xBE, 0xEF});
    putText(user, 15, "Eva");
    RecordBytes wiegand = accessRecordOf({9, 1, 0x25, 0x01, 0x05, 0x06, 0x07, 0x08, 52, 1, 2, 3, 4, 5});
    RecordBytes data = accessRecordOf({17, 0, 0x25, 0x01, 0x05, 0x06, 0x07, 0x08, 40});
    // For a Data record the expected name is the hex of bytes 10 to 31.
    for (size_t k = 9; k < data.size(); ++k)
        data[k] = static_cast<uint8_t>(k);
    // A Text record's readable text from byte 9 appears in the name column.
    RecordBytes text = accessRecordOf({18, 0, 0x25, 0x01, 0x05, 0x06, 0x07, 0x08, 0});
    putText(text, 9, "Dvere otevreny nasilim!");
    RecordBytes usb = accessRecordOf({11, 0, 0x25, 0x01, 0x05, 0x06, 0x07, 0x08, 3});
    putText(usb, 17, "Servis");
    RecordBytes crash = accessRecordOf({19, 3, 0x25, 0x01, 0x05, 0x06, 0x07, 0x08, 0x12, 0x34});
    const Case cases[] = {
        {user, "30.11.2025 17:45:09", "Uživatel MiFare 1k", "2", "DEADBEEF", "Eva"},
        {wiegand, "5.1.2025 6:07:08", "Přístup WiegandRaw", "1", "01020304", ""},
        {data, "5.1.2025 6:07:08", "Data", "0", "", "0A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"},
        {text, "5.1.2025 6:07:08", "Text", "0", "", "Dvere otevreny nasilim!"},
        {usb, "5.1.2025 6:07:08", "USB", "0", "03", "Servis"},
        {crash, "5.1.2025 6:07:08", "Havárie", "3", "1234", ""},
        {accessRecordOf({4, 0, 0x05, 0x01, 0x05, 0x06, 0x07, 0x08, 1, 2, 3, 4, 5}), "5.1.2005 6:07:08",
         "Start", "0", "0102030405", ""},
        {accessRecordOf({20, 0, 0x25, 0x01, 0x05, 0x06, 0x07, 0x08, 1}), "5.1.2025 6:07:08", "? (14)", "0",
         "FFFFFFFF", ""},
        {accessRecordOf({7, 0, 0x25, 0x01, 0x05, 0x06, 0x07, 0x08, 99}), "5.1.2025 6:07:08", "Čtení ? (63)",
         "0", "", ""},
    };
    for (const Case& c : cases) {
        const auto p = DecodeV2AccessRecord(c.bytes);
        ASSERT_TRUE(p) << c.type;
        const AccessRow row = AccessRowOf(ControllerVersion::V2, *p);
        EXPECT_EQ(row.date, QString::fromUtf8(c.date)) << c.type;
        EXPECT_EQ(row.type, QString::fromUtf8(c.type));
        EXPECT_EQ(row.reader, QString::fromUtf8(c.reader)) << c.type;
        EXPECT_EQ(row.id, QString::fromUtf8(c.id)) << c.type;
        EXPECT_EQ(row.name, QString::fromUtf8(c.name)) << c.type;
    }
}

TEST(AccessRecordCodec, NamesReadBackAndYearRule) {
    // Each listed code's name maps back to the same code, while a version 1 name such as Karta
    // gives 255.
    for (int code : {0, 1, 4, 5, 7, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        EXPECT_EQ(V2AccessEventCode(V2AccessEventName(code)), code);
    EXPECT_EQ(V2AccessEventCode(QStringLiteral("Karta")), 255);
    EXPECT_EQ(V2AccessRecordIdBytes(36), 0);
    EXPECT_EQ(V2AccessRecordIdBytes(63), 15);
    struct Year {
        int stored;
        const char* text;
    };
    // A stored year from 0 to 99 becomes 2000 to 2099.
    for (const Year& y : {Year{0, "1.1.2000 0:00"}, Year{9, "1.1.2009 0:00"}, Year{10, "1.1.2010 0:00"},
                          Year{99, "1.1.2099 0:00"}})
        EXPECT_EQ(AccessDateText(*AccessTimestamp(y.stored, 1, 1, 0, 0, 0), false),
                  QString::fromUtf8(y.text));
    // Timestamps count days from 30.12.1899, with the fraction as the time of day: 0.5 is noon of
    // that day and .25 is 6:00.
    EXPECT_EQ(AccessDateText(0.5, false), QStringLiteral("30.12.1899 12:00"));
    EXPECT_EQ(AccessDateText(45000.25, false), QStringLiteral("15.3.2023 6:00"));
}

TEST(AccessLogFile, SaveAndOpenKeepRowsWithoutTheTitle) {
    for (ControllerVersion v : {ControllerVersion::V1, ControllerVersion::V2}) {
        const bool two = v == ControllerVersion::V2;
        const std::vector<AccessRow> rows{
            {QStringLiteral("1.2.2025 8:05"), QStringLiteral("Karta"), two ? QStringLiteral("1") : QString(),
             QStringLiteral("0102030405"), QStringLiteral("Jan Novák")},
            {QStringLiteral("2.2.2025 9:00"), QStringLiteral("Odchod"), two ? QStringLiteral("2") : QString(),
             QString(), QString()},
        };
        // The written file is read back with filter 1, which replaces the rows, then with filter
        // 2, which appends. Filter 4 again leaves just the two rows, and each call returns the
        // number of rows read.
        const QByteArray file = WriteAccessLogCsv(v, rows);
        std::vector<AccessRow> back{rows.front()};
        EXPECT_EQ(OpenAccessLogCsv(v, file, 1, back), 2);
        EXPECT_EQ(back, rows);
        EXPECT_EQ(OpenAccessLogCsv(v, file, 2, back), 2) << "filters 2 and 3 append";
        EXPECT_EQ(back.size(), 4u);
        EXPECT_EQ(OpenAccessLogCsv(v, file, 4, back), 2);
        EXPECT_EQ(back.size(), 2u);
    }
    // A version 2 file has a UTF-8 byte order mark, the [Zaznamy] section, a header, CRLF line
    // ends and ';' separators. The reader column is written last, although it is the third field
    // of the row.
    EXPECT_EQ(
        WriteAccessLogCsv(ControllerVersion::V2,
                          {{QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("r"),
                            QStringLiteral("i"), QStringLiteral("n")}}),
        QByteArray(
            "\xef\xbb\xbf[Zaznamy]\r\nDatum;Typ;ID;Jm\xc3\xa9no;\xc4\x8cte\xc4\x8dka\r\nd;t;i;n;r\r\n"));
}

TEST(AccessLogFile, OpensOnlyItsSectionAndKeepsEmptyFields) {
    // Lines before the section are ignored, even those of another section, and a byte order mark
    // before [Zaznamy] is accepted. A row with missing fields gets them empty.
    const QByteArray file(
        "[Seznam karet]\r\nKarta;01;x\r\n\xef\xbb\xbf[Zaznamy]\r\nDatum;Typ;ID;Jm\xc3\xa9no\r\n"
        "1.1.2025 0:00;Karta;;\r\n1.1.2025 0:01;Odchod\r\n");
    std::vector<AccessRow> rows;
    EXPECT_EQ(OpenAccessLogCsv(ControllerVersion::V1, file, 1, rows), 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, QStringLiteral("Karta"));
    EXPECT_TRUE(rows[1].id.isEmpty());
    EXPECT_TRUE(rows[1].name.isEmpty());
}

} // namespace
} // namespace vesk
