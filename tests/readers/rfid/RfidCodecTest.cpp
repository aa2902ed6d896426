/*
 * Checks the RFID reader's settings codec. EncodeRfidImage lays a TCteckaRFID out as an EEPROM
 * image plus a FLASH image that starts with the code table, and DecodeRfidImage reads the pair
 * back. RfidFields maps keys to shown text, input checks, and the unit-list INI keys that
 * WriteRfidKeys and ReadRfidKeys use. Tests compare byte slices at fixed offsets, round-trip full
 * records, and check how short, padded, overlong or sparse input is handled.
 */
#include "readers/rfid/RfidCodec.h"
#include "readers/rfid/RfidFields.h"

#include "base/IniFile.h"
#include "support/QtPrint.h"
#include "unitlist/SeznamZarizeni.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk {
namespace {

// Copies count bytes starting at from. The caller must keep from + count within the image.
std::vector<uint8_t> rfidSlice(std::span<const uint8_t> image, size_t from, size_t count) {
    return {image.begin() + from, image.begin() + from + count};
}

TEST(RfidImage, DefaultRecordLiesWhereTheReaderKeepsIt) {
    RfidImages images = EncodeRfidImage(TCteckaRFID{});
    // The first byte is overwritten before the comparison, so block0 starts with 5.
    images.eeprom[0] = 5;
    const std::vector<uint8_t> block0 = {0x05, 0x01, 0x99, 0x1E, 0x00, 0x44, 0x00, 0x10, 0x00, 0x00, 0x00,
                                         0x00, 0x11, 0x15, 0x16, 0x14, 0x0A, 0x00, 0x03, 0x01, 0xFF, 0x00,
                                         0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(rfidSlice(images.eeprom, 0, 32), block0);
    // The first 32 bytes hold the main block, and bytes 32-63 are zero. Eight two-byte pairs
    // follow from offset 64, and the password with a terminating zero sits at 80.
    EXPECT_EQ(rfidSlice(images.eeprom, 32, 32), std::vector<uint8_t>(32, 0));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(rfidSlice(images.eeprom, 64 + 2 * i, 2), (std::vector<uint8_t>{0, 2})) << i;
    const QByteArray password = FactorySettings::current().password.toUtf8();
    EXPECT_EQ(password, QByteArray("tamprel"));
    EXPECT_EQ(rfidSlice(images.eeprom, 80, 8), (std::vector<uint8_t>{'t', 'a', 'm', 'p', 'r', 'e', 'l', 0}));
    // The name takes 13 bytes at offset 96, because its two accented letters take two bytes each
    // in UTF-8.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&images.eeprom[96]), 13), QByteArray("Čtečka RFID"));
    EXPECT_EQ(rfidSlice(images.eeprom, 112, 3), (std::vector<uint8_t>{1, 2, 3}));
    const CodeTable& table = FactorySettings::current().codeTable;
    // The FLASH image starts with the factory code table.
    EXPECT_TRUE(std::equal(table.begin(), table.end(), images.flash.begin()));
}

TEST(RfidImage, EveryFieldSurvivesTheRoundTripAndShortImagesAreRefused) {
    TCteckaRFID r;
    r.Oznamovat = 9;
    r.ZpravaZJednotky = 136;
    r.CasRele = 255;
    r.Config = 0x1234;
    r.HavarieDevice = 77;
    r.JasLED = 12;
    r.Usporadani = {8, -1, 6, 5, 4, 3, 2, 1};
    r.ZpravaOtevreni = {1, 2, 255, 7, 0, 128, 1, 0x8B};
    r.ZpravaZavreni.fill(0x33);
    r.OteviraniZarizeni = {1, 2, 3, 4, 5, 6, 7, 8};
    r.OteviraniPrikazy = {10, 9, 8, 7, 6, 5, 4, 3};
    r.ZmenaLED = {3, 1, 2};
    r.Heslo = QStringLiteral("0123456789abcdef"); // fills its slot: no terminating zero
    r.Popis = QStringLiteral("Vchod dvůr");
    r.CodeTable.fill(0x5C);
    const RfidImages images = EncodeRfidImage(r);
    // Config 0x1234 is stored low byte first, giving 0x34 at offset 5 and 0x12 at offset 6.
    EXPECT_EQ(images.eeprom[5], 0x34);
    EXPECT_EQ(images.eeprom[6], 0x12);
    TCteckaRFID back;
    ASSERT_TRUE(DecodeRfidImage(images.eeprom, images.flash, back));
    EXPECT_EQ(back, r);

    // An enciphered transfer's 128 bytes decode alike; a FLASH image too short keeps the table.
    std::vector<uint8_t> padded(images.eeprom.begin(), images.eeprom.end());
    // The image is padded with 0xFF up to the enciphered transfer size.
    padded.resize(kRfidEncipheredEepromSize, 0xFF);
    TCteckaRFID fromPadded;
    // A 255-byte FLASH image is too short for the table, so the decoded record keeps the default
    // table.
    ASSERT_TRUE(DecodeRfidImage(padded, std::vector<uint8_t>(255, 1), fromPadded));
    EXPECT_EQ(fromPadded.CodeTable, TCteckaRFID{}.CodeTable);
    EXPECT_EQ(fromPadded.Heslo, r.Heslo);

    TCteckaRFID untouched;
    // A 114-byte EEPROM image is refused, and the target record stays as it was.
    EXPECT_FALSE(DecodeRfidImage(std::vector<uint8_t>(114, 7), images.flash, untouched));
    EXPECT_EQ(untouched, TCteckaRFID{});
}

TEST(RfidImage, LongTextsAreCutToTheirSlot) {
    TCteckaRFID r;
    r.Heslo = QStringLiteral("abcdefghijklmnopqrst");
    const RfidImages images = EncodeRfidImage(r);
    TCteckaRFID back;
    ASSERT_TRUE(DecodeRfidImage(images.eeprom, images.flash, back));
    // The 20-character password is cut to the 16 bytes of its slot.
    EXPECT_EQ(back.Heslo, QStringLiteral("abcdefghijklmnop"));
    // The slot runs from 80 to 96, so the cut password leaves the first byte of the default name's
    // UTF-8 encoding at offset 96 in place.
    EXPECT_EQ(images.eeprom[96], static_cast<uint8_t>("Č"[0])); // the name's slot is untouched
}

// PeriodaCtecky is stored in tens: "55" stores 5 and shows back as "50", while "49" is below the
// limit of 50. DefaultLED and OpenByteID are typed in hexadecimal, so "100" exceeds 0xFF. CasRele
// "2.5" stores 25.
TEST(RfidFields, ShownFormsAndTheirChecks) {
    const struct {
        const char* key;
        const char* typed;
        std::optional<int32_t> stored;
        const char* shownBack;
        const char* error;
    } cases[] = {
        {"PeriodaCtecky", "55", 5, "50", nullptr},
        {"PeriodaCtecky", "2550", 255, "2550", nullptr},
        {"PeriodaCtecky", "49", std::nullopt, nullptr, "Chyba - Perioda čtečky (50-2550)"},
        {"DefaultLED", "22", 0x22, "22", nullptr},
        {"DefaultLED", "100", std::nullopt, nullptr, "Chybně zadaná výchozí LED (0-255)"},
        {"ZmenaDelky", "255", 255, "255", nullptr},
        {"ZmenaDelky", "256", std::nullopt, nullptr, "Chyba - Změna délky (0-255)"},
        {"ZpravaZJednotky", "200", 200, "200", nullptr},
        {"ZpravaZJednotky", "x", std::nullopt, nullptr, "Chyba - Typ zprávy z jednotky (0-255)"},
        {"CasRele", "2.5", 25, "2.5", nullptr},
        {"OpenByteID", "1F", 0x1F, "1F", nullptr},
    };
    for (const auto& c : cases) {
        const auto* field = RfidFields().find(QString::fromUtf8(c.key));
        ASSERT_NE(field, nullptr) << c.key;
        const FieldInput in = parseShown(*field, QString::fromUtf8(c.typed));
        EXPECT_EQ(in.value, c.stored) << c.key << " " << c.typed;
        if (c.error) {
            EXPECT_EQ(in.error, QString::fromUtf8(c.error)) << c.key;
        }
        // Shown text is compared only where the input parsed to a value.
        if (c.shownBack && in.value) {
            EXPECT_EQ(shownText(*field, *in.value), QString::fromUtf8(c.shownBack)) << c.key;
        }
    }
}

TEST(RfidFields, UnitListKeys) {
    TCteckaRFID r;
    const auto& fields = RfidFields();
    // setStored returns no error on success. The gap in "1,,3" becomes 0.
    ASSERT_EQ(fields.setStored(*fields.find(u"Usporadani"), u"1,,3", r), std::nullopt);
    ASSERT_EQ(fields.setStored(*fields.find(u"SifrovaneOtev"), u"12", r), std::nullopt);
    r.PeriodaCtecky = parseShown(*fields.find(u"PeriodaCtecky"), u"55").value.value();
    r.DefaultLED = parseShown(*fields.find(u"DefaultLED"), u"22").value.value();
    r.Heslo = QStringLiteral("tajne");
    IniFile ini;
    const QString section = QStringLiteral("Zarizeni 3");
    WriteRfidKeys(r, ini, section);
    // Numbers are written in their stored, decimal form: period 5 and LED 0x22 as "34". Byte
    // groups are written as two hexadecimal digits per entry, so the eight ordering entries give
    // 16 characters.
    EXPECT_EQ(ini.readString(section, QStringLiteral("PeriodaCtecky")), QStringLiteral("5"));
    EXPECT_EQ(ini.readString(section, QStringLiteral("DefaultLED")), QStringLiteral("34"));
    EXPECT_EQ(ini.readString(section, QStringLiteral("Usporadani")), QStringLiteral("0100030000000000"));
    EXPECT_EQ(ini.readString(section, QStringLiteral("SifrovaneOtev")), QStringLiteral("12"));
    EXPECT_EQ(ini.readString(section, QStringLiteral("OteviraniPrikazy")),
              QStringLiteral("0202020202020202"));
    EXPECT_EQ(ini.readString(section, QStringLiteral("ZmenaLED")), QStringLiteral("010203"));
    EXPECT_EQ(ini.readString(section, QStringLiteral("Config")), QStringLiteral("68"));
    EXPECT_TRUE(fields.find(u"Heslo")->secret);

    // ReadRfidKeys takes the password, name and code table from the list entry, so these are
    // copied there before reading back.
    TSeznamZarizeni unit;
    unit.password = r.Heslo;
    unit.name = r.Popis;
    unit.codeTable = r.CodeTable;
    TCteckaRFID back;
    ReadRfidKeys(unit, back, ini, section);
    EXPECT_EQ(back, r);

    // Missing or empty byte groups keep their defaults; a missing number takes the new record's.
    IniFile sparse;
    sparse.writeString(section, QStringLiteral("Usporadani"), QString());
    sparse.writeString(section, QStringLiteral("ZpravaOtevreni"), QStringLiteral("00"));
    TCteckaRFID fromSparse;
    // The ordering is cleared first, so matching the default proves the value came from the
    // default record and not from what the record already held.
    fromSparse.Usporadani = {};
    unit.password = fromSparse.Heslo;
    unit.name = fromSparse.Popis;
    unit.codeTable = fromSparse.CodeTable;
    ReadRfidKeys(unit, fromSparse, sparse, section);
    EXPECT_EQ(fromSparse, TCteckaRFID{});
}

} // namespace
} // namespace vesk
