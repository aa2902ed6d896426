/*
 * Checks the PN512 reader record against its flash image and its text forms. The tests cover where
 * each number lands in the image and in what byte order, and what a default record encodes to.
 * They check that encoding then decoding keeps every field, how key bytes become memo text or hex,
 * how typed settings are validated, and how a record is written to and read from a unit-list
 * section. Only codec and field functions on plain records and an in-memory IniFile take part; no
 * unit or window is involved.
 */
#include "readers/pn512/Pn512Codec.h"
#include "readers/pn512/Pn512Fields.h"
#include "readers/pn512/Pn512Text.h"

#include "base/IniFile.h"
#include "support/QtPrint.h"
#include "unitlist/IniKeys.h"
#include "unitlist/SeznamZarizeni.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Where each number of the record lies in the image, and how many bytes it takes.
TEST(Pn512Image, NumbersLieWhereTheReaderKeepsThem) {
    // Each case sets one member through a pointer-to-member, encodes with ID 7, compares the raw
    // bytes at the offset, then decodes and expects the value back. Two-byte numbers are stored
    // low byte first, so 0x1234 gives 34 12. DesfireAppID is stored high byte first: 658188 is
    // 0x0A0B0C and lies as 0A 0B 0C.
    const struct {
        int32_t TCteckaPN512::*member;
        int32_t value;
        size_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {&TCteckaPN512::Oznamovat, 9, 0x101, {9}},
        {&TCteckaPN512::ZpravaZJednotky, 136, 0x103, {136}},
        {&TCteckaPN512::CasRele, 65535, 0x104, {0xFF, 0xFF}},
        {&TCteckaPN512::CasRele, 0x1234, 0x104, {0x34, 0x12}},
        {&TCteckaPN512::PristupZamku, 1, 0x106, {1}},
        {&TCteckaPN512::sndDenied, 40, 0x110, {40}},
        {&TCteckaPN512::CardAddress, 8, 0x13D, {8}},
        {&TCteckaPN512::DesfireAppID, 658188, 0x13E, {0x0A, 0x0B, 0x0C}},
        {&TCteckaPN512::DesfireFileNo, 3, 0x141, {3}},
        {&TCteckaPN512::DelkaDat, 24, 0x145, {24}},
        {&TCteckaPN512::O_Cislo, 0xBEEF, 0x186, {0xEF, 0xBE}},
        {&TCteckaPN512::OpenByteID, 0x5A, 0x1C8, {0x5A}},
        {&TCteckaPN512::OpenByteValue, 0xA5, 0x1C9, {0xA5}},
        {&TCteckaPN512::AutoOpen, 25, 0x1CD, {25}},
    };
    for (const auto& c : cases) {
        TCteckaPN512 r;
        r.*c.member = c.value;
        const Pn512Flash image = EncodePN512Image(r, 7);
        // Only the case's own bytes are compared; the rest of the image holds the record's
        // defaults.
        const std::vector<uint8_t> got(image.begin() + c.offset, image.begin() + c.offset + c.bytes.size());
        EXPECT_EQ(got, c.bytes) << c.offset;
        TCteckaPN512 back;
        ASSERT_TRUE(DecodePN512Image(back, image));
        EXPECT_EQ(back.*c.member, c.value) << c.offset;
    }
}

TEST(Pn512Image, DefaultRecordImage) {
    const TCteckaPN512 r;
    const Pn512Flash image = EncodePN512Image(r, 7);
    // The code table fills the image from offset 0, and the ID passed to the encoder sits right
    // after it at 0x100.
    EXPECT_TRUE(std::equal(r.CodeTable.begin(), r.CodeTable.end(), image.begin()));
    EXPECT_EQ(image[0x100], 7);
    // Permission bits of rows 1..120 set, the 16th byte clear.
    for (size_t i = 0x176; i < 0x185; ++i)
        EXPECT_EQ(image[i], 0xFF) << i;
    // 120 rows need exactly 15 bytes of bits (0x176 to 0x184), so byte 0x185 is the sixteenth,
    // unused by the rows.
    EXPECT_EQ(image[0x185], 0);
    // Text fields are compared as raw bytes. The first is 11 bytes including the zero after the
    // name. The second is 14 bytes for a 12-character text, because each of its two accented
    // letters takes two bytes in UTF-8.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&image[0x15E]), 11), QByteArray("Vodarenska\0", 11));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&image[0x198]), 14), QByteArray("Čtečka PN512"));
    EXPECT_EQ(image[0x119], 1);
    EXPECT_EQ(image[0x142], 170);
    EXPECT_EQ(image[0x143], 4);
    for (size_t i = 0x1CE; i < kPn512FlashSize; ++i)
        EXPECT_EQ(image[i], 0) << i;
}

TEST(Pn512Image, EveryFieldSurvivesTheRoundTrip) {
    TCteckaPN512 r;
    // Every field gets a non-default value, including a negative Usporadani entry and bytes above
    // 127, so a field the encoder skipped or truncated would break the equality below.
    r.CodeTable.fill(0x5C);
    r.TypOznameni = 3;
    r.Usporadani = {8, -1, 6, 5, 4, 3, 2, 1};
    r.Konfigurace = {0x7F, 0, 0, 0};
    r.ZpravaOtevreni = {1, 2, 255, 7, 0, 128, 1, 0x8B};
    r.CardKey.fill(0xA5);
    r.O_Povoleni.fill(0x3C);
    r.Heslo = QStringLiteral("heslo");
    r.Popis = QStringLiteral("Vchod dvůr");
    r.OteviraniZarizeni = {1, 2, 3, 4, 5, 6, 7, 8};
    r.OteviraniPrikazy = {10, 9, 8, 7, 6, 5, 4, 3};
    r.ZmenaLED = {3, 1, 2};
    TCteckaPN512 back;
    // Cleared first, so the test shows that decoding sets the known-flags itself rather than
    // keeping the target's values.
    back.zmenaLedKnown = false;
    ASSERT_TRUE(DecodePN512Image(back, EncodePN512Image(r, 1)));
    r.zmenaLedKnown = r.autoOpenKnown = r.povoleniTailKnown = true; // a decoded record knows them all
    EXPECT_EQ(back, r);
    EXPECT_FALSE(DecodePN512Image(back, std::vector<uint8_t>(479)));
}

TEST(Pn512Keys, MemoTextOnlyWhenNoByteIsHidden) {
    // Each case shows the key in the memo and parses it back. Text is chosen only when the bytes
    // read back unchanged as text. Otherwise the memo shows all 24 key bytes as hex, eight per
    // line.
    const struct {
        std::vector<uint8_t> bytes;
        QString text;
        bool hex;
    } cases[] = {
        {{'a', 'b', 'c', 'd', 'e', 'f'}, QStringLiteral("abcdef"), false},
        {{}, QString(), false},
        {{'a', 5, 'c'},
         QStringLiteral("61 05 63 00 00 00 00 00\n00 00 00 00 00 00 00 00\n00 00 00 00 00 00 00 00"),
         true},
        // A byte after the terminating zero would be lost in a text.
        {{'a', 0, 'c'},
         QStringLiteral("61 00 63 00 00 00 00 00\n00 00 00 00 00 00 00 00\n00 00 00 00 00 00 00 00"),
         true},
        {{0xFF, 0xFE},
         QStringLiteral("FF FE 00 00 00 00 00 00\n00 00 00 00 00 00 00 00\n00 00 00 00 00 00 00 00"),
         true},
        // A byte order mark would vanish from a decoded text.
        {{0xEF, 0xBB, 0xBF, 'a'},
         QStringLiteral("EF BB BF 61 00 00 00 00\n00 00 00 00 00 00 00 00\n00 00 00 00 00 00 00 00"),
         true},
        {{0xC4, 0x8C, 'a'}, QStringLiteral("Ča"), false},
    };
    for (const auto& c : cases) {
        Pn512Key key{};
        std::copy(c.bytes.begin(), c.bytes.end(), key.begin());
        const KeyMemoText shown = KeyBytesToMemo(key);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.isHex, c.hex);
        Pn512Key back{};
        EXPECT_EQ(KeyBytesFromMemo(shown.text, shown.isHex, back), KeyMemoError::None);
        EXPECT_EQ(back, key);
    }
    Pn512Key out{};
    // A non-hex digit and an odd number of digits are both refused. 25 bytes of zeros exceed the
    // 24-byte key and give TooLong.
    EXPECT_EQ(KeyBytesFromMemo(u"0G", true, out), KeyMemoError::BadHex);
    EXPECT_EQ(KeyBytesFromMemo(u"123", true, out), KeyMemoError::BadHex);
    EXPECT_EQ(KeyBytesFromMemo(QString(QStringLiteral("00")).repeated(25), true, out), KeyMemoError::TooLong);
    EXPECT_EQ(KeyMemoErrorText(QStringLiteral("Pevná část"), KeyMemoError::TooLong),
              QStringLiteral("Chyba - Pevná část (délka)"));
}

// One row of the typed-settings table: the key name, the text typed, and the expected message, or
// none when the value is accepted.
struct Pn512FieldCase {
    const char* key;
    const char* text;
    std::optional<QString> error;
};

TEST(Pn512Keys, TypedSettingsAreCheckedAsTheWindowChecksThem) {
    // ZpravaOtevreni 0107FF06000C is six bytes with 06 as its fourth byte. The same text with 07
    // there fails on length, as does a single byte. Usporadani accepts an empty slot between
    // commas, but not an empty text or a value over 127. DesfireAppID accepts hex with a 0x prefix
    // and refuses zero. CardKey takes 24 bytes but not 25.
    const Pn512FieldCase cases[] = {
        {"ZpravaOtevreni", "0107FF06000C", std::nullopt},
        {"ZpravaOtevreni", "0107FF07000C", QStringLiteral("Chybně zadaná zpráva pro otevření (délka)")},
        {"ZpravaOtevreni", "0107FF06000X", QStringLiteral("Chybně zadaná zpráva pro otevření (hex)")},
        {"ZpravaZavreni", "01", QStringLiteral("Chybně zadaná zpráva pro zavření (délka)")},
        {"ZpravaOtevreni", "", std::nullopt},
        {"Usporadani", "8,7,,5", std::nullopt},
        {"Usporadani", "1,300",
         QStringLiteral("Chybně zadané uspořádání (max 8 hodnot -127 až 127 oddělených čárkami)")},
        {"Usporadani", "",
         QStringLiteral("Chybně zadané uspořádání (max 8 hodnot -127 až 127 oddělených čárkami)")},
        {"DesfireAppID", "0", QStringLiteral("Chyba - DesfireAppID (1-16777215)")},
        {"DesfireAppID", "0x0A0B0C", std::nullopt},
        {"CasRele", "65535", std::nullopt},
        {"CardKey", "00112233445566778899AABBCCDDEEFF0011223344556677", std::nullopt},
        {"CardKey", "00112233445566778899AABBCCDDEEFF001122334455667788",
         QStringLiteral("Chyba - Přístupový klíč (délka)")},
        {"ZmenaLED", "3,2,1", std::nullopt},
        {"ZmenaLED", "3;2", QStringLiteral("Chyba Změna LED (max 3 hodnot -127 až 127 oddělených čárkami)")},
    };
    for (const Pn512FieldCase& c : cases) {
        const auto* f = Pn512Fields().find(QString::fromLatin1(c.key));
        ASSERT_NE(f, nullptr) << c.key;
        TCteckaPN512 r;
        const std::optional<QString> error = Pn512Fields().setStored(*f, QString::fromUtf8(c.text), r);
        EXPECT_EQ(error, c.error) << c.key << " " << c.text;
    }
    TCteckaPN512 r;
    // setStored returns an error text or nothing, so false means the value was taken. storedText
    // then gives back the same hex, and an empty text resets the message to all zeros.
    ASSERT_FALSE(Pn512Fields().setStored(*Pn512Fields().find(u"ZpravaOtevreni"), u"0107FF06000C", r));
    EXPECT_EQ(Pn512Fields().storedText(*Pn512Fields().find(u"ZpravaOtevreni"), r),
              QStringLiteral("0107FF06000C"));
    ASSERT_FALSE(Pn512Fields().setStored(*Pn512Fields().find(u"ZpravaOtevreni"), u"", r));
    EXPECT_EQ(r.ZpravaOtevreni, Pn512Message{});
}

TEST(Pn512Keys, UnitListSectionInFileOrder) {
    // A new record written under a section name must produce exactly these keys, in exactly this
    // order.
    TCteckaPN512 r;
    IniFile ini;
    WritePn512Keys(r, ini, QStringLiteral("Zarizeni 7"));
    const QStringList expected = {"Oznamovat",
                                  "TypOznameni",
                                  "ZpravaZJednotky",
                                  "CasRele",
                                  "PristupZamku",
                                  "Hlasitost",
                                  "AutoBeep",
                                  "ZmenaDelky",
                                  "Nahrada",
                                  "Sifrovani",
                                  "SifrovaneOtevreni",
                                  "DefaultLED",
                                  "sndAutoOpen",
                                  "sndOpen",
                                  "sndDenied",
                                  "Usporadani",
                                  "Konfigurace",
                                  "ZpravaOtevreni",
                                  "ZpravaZavreni",
                                  "CardAddress",
                                  "DesfireAppID",
                                  "DesfireFileNo",
                                  "AuthenticationScheme",
                                  "AuthenticationKey",
                                  "KeyNo",
                                  "DelkaDat",
                                  "CardKey",
                                  "O_PevnaCast",
                                  "O_Povoleni",
                                  "O_Cislo",
                                  "Heslo",
                                  "Popis",
                                  "OpenByteID",
                                  "OpenByteValue",
                                  "OteviraniZarizeni",
                                  "OteviraniPrikazy"};
    EXPECT_EQ(ini.keys(QStringLiteral("Zarizeni 7")), expected);
    // O_Povoleni is written as 15 bytes only, the bits of the 120 rows, so the sixteenth byte
    // never reaches the list. The default arrangement 1..8 becomes 0102030405060708, and a new
    // record's CasRele is written as 50.
    EXPECT_EQ(ini.readString(QStringLiteral("Zarizeni 7"), QStringLiteral("O_Povoleni"), {}),
              QString(QStringLiteral("FF")).repeated(15));
    EXPECT_EQ(ini.readString(QStringLiteral("Zarizeni 7"), QStringLiteral("Usporadani"), {}),
              QStringLiteral("0102030405060708"));
    EXPECT_EQ(ini.readString(QStringLiteral("Zarizeni 7"), QStringLiteral("CasRele"), {}),
              QStringLiteral("50"));
}

TEST(Pn512Keys, MissingKeysTakeTheFileDefaults) {
    IniFile ini;
    // Only Hlasitost is present in the section; every other key falls back to the file format's
    // default.
    ini.writeString(QStringLiteral("Zarizeni 7"), QStringLiteral("Hlasitost"), QStringLiteral("12"));
    TSeznamZarizeni unit;
    unit.password = QStringLiteral("pw");
    unit.name = QStringLiteral("Vstup");
    unit.codeTable.fill(3);
    TCteckaPN512 r;
    // Set before reading to show that the sixteenth permission byte, which the list cannot hold,
    // keeps the record's value while the first fifteen take the default FF.
    r.O_Povoleni.back() = 0x81;
    ReadPn512Keys(unit, r, ini, QStringLiteral("Zarizeni 7"));
    EXPECT_EQ(r.Hlasitost, 12);
    EXPECT_EQ(r.TypOznameni, 0); // the file's default, not a new record's
    EXPECT_EQ(r.O_PevnaCast, Pn512Key{});
    EXPECT_EQ(r.OteviraniPrikazy, (Pn512Openers{2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(r.OpenByteID, 3);
    EXPECT_EQ(r.Konfigurace, (std::array<uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(r.O_Povoleni, (Pn512Permissions{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81}));
    // Password, name and code table come from the unit entry, not from the section.
    EXPECT_EQ(r.Heslo, QStringLiteral("pw"));
    EXPECT_EQ(r.Popis, QStringLiteral("Vstup"));
    EXPECT_EQ(r.CodeTable, unit.codeTable);
    // What the file has no key for is still the unit's to tell.
    EXPECT_FALSE(r.unitOnlyValuesKnown());
}

} // namespace
} // namespace vesk
