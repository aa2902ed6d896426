/*
 * Checks the byte layouts exchanged with version 1 controllers. A card travels as a 32-byte
 * record: a type byte and identifier bytes in the first 16, the name in the second 16, with 0xFF
 * as padding. A card table is the records followed by one all-0xFF end record, and records can be
 * enciphered with the factory code table and a login key. Settings travel as a 48-byte block that
 * CheckV1Settings prepares: it checks the page texts and builds the TKonfigurace that
 * EncodeV1Settings writes. The last-medium decoders turn a controller answer, a USB reader text or
 * a configurator iButton read into an identifier or a message to show.
 */
#include "cipher/Cipher.h"
#include "cipher/FactorySettings.h"
#include "controllers/ardel1/ArdelV1Cards.h"
#include "controllers/ardel1/ArdelV1LastMedium.h"
#include "controllers/ardel1/ArdelV1Settings.h"
#include "unitlist/UnitList.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Turns hex text into bytes, so that expected records can be written as hex.
std::vector<uint8_t> hex(const char* text) {
    const QByteArray b = QByteArray::fromHex(QByteArray(text));
    return {b.begin(), b.end()};
}

TEST(ArdelV1CardRecord, BytesOfEachKind) {
    // Each case pairs a card with its expected record as 64 hex digits: the identifier half first,
    // then the name half.
    struct Case {
        TKarta card;
        const char* record;
    };
    const Case cases[] = {
        // A card: 5 identifier bytes, the rest 255; the name padded with 255.
        {{0, 0, 0, 0, 0, {}, "0A1B2C3D4E", "Novak"},
         "000a1b2c3d4effffffffffffffffffff"
         "4e6f76616bffffffffffffffffffffff"},
        // Lower-case digits are written as the bytes they stand for.
        {{2, 0, 0, 0, 0, {}, "01ab02cd03ef", ""},
         "0201ab02cd03efffffffffffffffffff"
         "ffffffffffffffffffffffffffffffff"},
        // A name of more than 16 bytes is cut at a character boundary: "ř" does not fit whole.
        {{9, 0, 0, 0, 0, {}, "1122334455", "Jaroslava Kovářč"},
         "091122334455ffffffffffffffffffff"
         "4a61726f736c617661204b6f76c3a1ff"},
    };
    for (const Case& c : cases) {
        // The whole 32-byte record is compared, so padding on both halves counts as much as the
        // data.
        const V1CardRecord r = EncodeV1Card(c.card);
        EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.end()), hex(c.record)) << c.card.name.toStdString();
    }
}

TEST(ArdelV1CardRecord, ReadBackShowsTheTypesIdentifierLength) {
    // "Read karta" keeps all 15 bytes, trailing FF included.
    const auto read = hex("07a1a2a3a4a5ffffffffffffffffffff"
                          "5374617274ff0000ffffffffffffffff");
    const TKarta c = DecodeV1Card(std::span<const uint8_t, 32>(read.data(), 32));
    EXPECT_EQ(c.type, 7);
    EXPECT_EQ(c.id, QStringLiteral("A1A2A3A4A5FFFFFFFFFFFFFFFFFFFF"));
    // The name ends at its first 0xFF, and the bytes after it are not read.
    EXPECT_EQ(c.name, QStringLiteral("Start"));

    const auto button = hex("03010203040506ffffffffffffffffff"
                            "c5a06b6f6c61ffffffffffffffffffff");
    // A type 3 record keeps only 6 identifier bytes, so the 0xFF padding after them is not part of
    // the id.
    const TKarta b = DecodeV1Card(std::span<const uint8_t, 32>(button.data(), 32));
    EXPECT_EQ(b.id, QStringLiteral("010203040506"));
    EXPECT_EQ(b.name, QStringLiteral("Škola"));
    EXPECT_EQ(V1CardTypeName(b.type), QStringLiteral("Master iButton"));
    // A type with no name shows as "?" followed by the type in two upper-case hex digits.
    EXPECT_EQ(V1CardTypeName(13), QStringLiteral("? (0D)"));
}

TEST(ArdelV1CardRecord, TableEndsWithAnEndRecordAndChecksRows) {
    const std::vector<TKarta> cards{{0, 0, 0, 0, 0, {}, "0102030405", "A"}};
    const std::vector<uint8_t> table = BuildV1CardTable(cards);
    // One 32-byte card record plus the 32-byte end record gives 64 bytes.
    ASSERT_EQ(table.size(), 64u);
    EXPECT_TRUE(std::all_of(table.begin() + 32, table.end(), [](uint8_t b) { return b == 255; }));

    // CheckV1Cards reports the first bad row with a column: 0 for the type, 1 for the identifier,
    // and nullopt when the row is accepted. Type 13 fails in column 0. A non-hex digit, an odd
    // number of digits or more than 15 bytes fail in column 1.
    const std::pair<TKarta, std::optional<int>> rows[] = {
        {{0, 0, 0, 0, 0, {}, "0102030405", ""}, std::nullopt},
        {{13, 0, 0, 0, 0, {}, "0102030405", ""}, 0},
        {{0, 0, 0, 0, 0, {}, "01020304G5", ""}, 1},
        {{0, 0, 0, 0, 0, {}, "010203040", ""}, 1},
        {{12, 0, 0, 0, 0, {}, QString(32, u'A'), ""}, 1}, // more than 15 bytes
    };
    for (const auto& [card, column] : rows) {
        const auto problem = CheckV1Cards({card});
        EXPECT_EQ(problem ? std::optional<int>(problem->column) : std::nullopt, column)
            << card.id.toStdString();
    }
}

TEST(ArdelV1CardRecord, EncipheredRecordComesBack) {
    const CodeTable table = FactorySettings::current().codeTable;
    const LoginKey key{1, 2, 3, 4, 5, 6, 7, 8};
    const V1CardRecord plain = EncodeV1Card({5, 0, 0, 0, 0, {}, "A0B0C0D0E0", "Uklid"});
    V1CardRecord r = plain;
    // Enciphering in place must change the record, and deciphering with the same code table and
    // key must restore every byte.
    EncipherV1CardRecord(table, key, r);
    EXPECT_NE(r, plain);
    DecipherV1CardRecord(table, key, r);
    EXPECT_EQ(r, plain);
}

TEST(ArdelV1CardRecord, MediumFollowsTheClass) {
    // The card type depends on both the class and the medium. Class 1 as an iButton becomes type 3
    // and class 10 as a card becomes 9, while classes 0 and 4 as cards keep their number.
    EXPECT_EQ(V1CardTypeForMedium(1, V1Medium::IButton), 3);
    EXPECT_EQ(V1CardTypeForMedium(10, V1Medium::Card), 9);
    EXPECT_EQ(V1CardTypeForMedium(0, V1Medium::Card), 0);
    EXPECT_EQ(V1CardTypeForMedium(4, V1Medium::Card), 4);
}

TEST(ArdelV1SettingsBlock, BytesOfTheWrite) {
    TKonfigurace k = DefaultV1Settings(2, QStringLiteral("Sklad"), QStringLiteral("tamprel"));
    k.CasZamku = 0x1FF; // held wider than the controller's byte: the low byte goes
    k.OznamID = 254;
    k.AutoOpen = 15;
    k.MasterModeTimeout = 9;
    const V1SettingsBlock b = EncodeV1Settings(k);
    // The block is 48 bytes: 16 bytes of numbers, then the password and the description, each
    // padded with zeros to 16 bytes.
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), hex("02ff140f051e7b03fe020f0009000000"
                                                            "74616d7072656c000000000000000000"
                                                            "536b6c61640000000000000000000000"));
    TKonfigurace back;
    DecodeV1SettingsNumbers(b, back);
    // Decoding returns only the low byte that was stored, so 0x1FF comes back as 0xFF.
    EXPECT_EQ(back.CasZamku, 0xFF);
    EXPECT_EQ(back.MasterModeTimeout, 9);
    EXPECT_EQ(V1PasswordFromBusBlock(b), QStringLiteral("tamprel"));
    EXPECT_EQ(V1DescriptionFromBlock(b), QStringLiteral("Sklad"));
    V1SettingsBlock none = b;
    // A first password byte of 0xFF means the USB-read block carries no password, giving an empty
    // string.
    none[16] = 255;
    EXPECT_EQ(V1PasswordFromUsbBlock(none), QString());
}

// Unit 2 is the one being edited, and units 2 and 5 are both listed as found, so DevID 5 collides
// while 2 does not. refusal returns the refusal message, or an empty string when the check yields
// settings to store.
struct ArdelV1SettingsCheck : ::testing::Test {
    UnitList units;
    TKonfigurace k = DefaultV1Settings(2, QStringLiteral("Sklad"), QStringLiteral("tamprel"));
    V1SettingsInput in = V1SettingsTexts(k, 2);
    void SetUp() override {
        units.appendFoundUnit(2, 39);
        units.appendFoundUnit(5, 55);
    }
    QString refusal(const V1SettingsInput& input) {
        const auto r = CheckV1Settings(input, k, 2, units);
        return std::holds_alternative<V1SettingsRefusal>(r) ? std::get<V1SettingsRefusal>(r).message
                                                            : QString();
    }
};

TEST_F(ArdelV1SettingsCheck, EdgesOfEachField) {
    struct Case {
        // A pointer to a V1SettingsInput member, so each case overwrites one field of a copy of
        // the valid page texts.
        QString V1SettingsInput::*field;
        const char* text;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        {&V1SettingsInput::lockTime, "0.04", "Nesprávně zadaný čas zámku (0.1 - 25.5)"},
        {&V1SettingsInput::lockTime, "25.54", ""},
        {&V1SettingsInput::lockTime, "25.56", "Nesprávně zadaný čas zámku (0.1 - 25.5)"},
        {&V1SettingsInput::autoOpen, "25.5", ""},
        {&V1SettingsInput::autoOpen, "25.6", "Nesprávně zadaná doba nouzového otevření (0 - 25.5)"},
        {&V1SettingsInput::autoOpen, "-0.1", "Nesprávně zadaná doba nouzového otevření (0 - 25.5)"},
        {&V1SettingsInput::devId, "2", ""}, // its own ID, although listed
        {&V1SettingsInput::devId, "5", "DevID 5 již v systému existuje"},
        {&V1SettingsInput::devId, "255", "Nesprávně zadané DevID (1 - 254)"},
        {&V1SettingsInput::onLevel, "20", ""}, // equal to the measuring time
        {&V1SettingsInput::onLevel, "21",
         "Nesprávně zadaný čas zapnutí podsvětlení (6 - Čas měření přiblížení)"},
        {&V1SettingsInput::offLevel, "15",
         "Nesprávně zadaný čas vypnutí podsvětlení (5 - Čas zapnutí podsvětlení-1)"},
        {&V1SettingsInput::measuringTime, "4", "Nesprávně zadaný čas měření přiblízení (5 - 255)"},
        {&V1SettingsInput::backlightTime, "0", "Nesprávně zadaný čas podsvětlení (1 - 255)"},
        {&V1SettingsInput::masterMode, "x", "Nesprávně zadaný čas konce master módu (0 - 255)"},
        {&V1SettingsInput::undeletable, "256", "Nesprávně zadaný počet nesmazatelných karet (0 - 255)"},
    };
    // Times are given in seconds, with a range of 0.1 to 25.5 for the lock. "25.54" still passes
    // and is stored as 255, while "25.56" and "0.04" are refused.
    for (const Case& c : cases) {
        V1SettingsInput input = in;
        input.*c.field = QString::fromUtf8(c.text);
        // Only one field differs from the valid texts, so the message must name that field.
        EXPECT_EQ(refusal(input), QString::fromUtf8(c.message)) << c.text;
    }
}

TEST_F(ArdelV1SettingsCheck, FirstFailureInThePagesOrderAndTheStoredFlags) {
    V1SettingsInput input = in;
    input.backlightTime = QStringLiteral("0");
    input.lockTime = QStringLiteral("0");
    // Both fields are invalid, but the lock time is checked before the backlight time, matching
    // the order of the page.
    EXPECT_EQ(refusal(input), QStringLiteral("Nesprávně zadaný čas zámku (0.1 - 25.5)"));

    input = in;
    input.lockTime = QStringLiteral("25.54");
    input.accessLevel = 2;
    input.coded = true;
    input.remoteAccess = false;
    input.reportId = true;
    input.exitInsteadOfRfid = true;
    input.saveId = false;
    input.saveExternal = false;
    // A valid input yields the TKonfigurace to store, and the typed 25.54 seconds becomes 255.
    const auto stored = std::get<TKonfigurace>(CheckV1Settings(input, k, 2, units));
    EXPECT_EQ(stored.CasZamku, 255);
    // Access level 2, enciphered, report ID; the name and door flags kept from the page.
    EXPECT_EQ(stored.Config1, 32 + 4 + 1 + 2 + 8);
    EXPECT_EQ(stored.Config2, 8);
    // Formatting the stored value back shows 25.5, not the typed 25.54.
    EXPECT_EQ(V1SettingsTexts(stored, 2).lockTime, QStringLiteral("25.5"));
}

TEST(ArdelV1LastMediumAnswer, PlainEncipheredAndNothingYet) {
    const CodeTable table = FactorySettings::current().codeTable;
    const LoginKey key{9, 8, 7, 6, 5, 4, 3, 2};
    // The answer is a first byte, a type byte and 15 identifier bytes. With a first byte of 0 the
    // rest is plain, and type 2 gives a 6-byte id named iButton.
    std::vector<uint8_t> plain = hex("00"
                                     "02"
                                     "0102030405060708090a0b0c0d0e0f");
    auto medium = DecodeV1LastMedium(plain, table, key);
    ASSERT_TRUE(std::holds_alternative<V1PresentedMedium>(medium));
    EXPECT_EQ(std::get<V1PresentedMedium>(medium).id, QStringLiteral("010203040506"));
    EXPECT_EQ(std::get<V1PresentedMedium>(medium).typeName, QStringLiteral("iButton"));

    std::vector<uint8_t> coded = plain;
    coded[0] = 4;
    coded[1] = 0;
    // With a first byte of 4, bytes 1..16 are enciphered with the code table and login key. Once
    // deciphered, type 0 gives a 5-byte id.
    EncipherBlock(table, key, std::span<uint8_t>(coded).subspan(1, 16), kThreePassSteps16);
    medium = DecodeV1LastMedium(coded, table, key);
    ASSERT_TRUE(std::holds_alternative<V1PresentedMedium>(medium));
    EXPECT_EQ(std::get<V1PresentedMedium>(medium).id, QStringLiteral("0102030405"));

    // A type byte of 255 means no medium has been read yet. A first byte of 1, or an answer cut to
    // 5 bytes, gives the error message instead.
    plain[1] = 255;
    EXPECT_EQ(std::get<QString>(DecodeV1LastMedium(plain, table, key)),
              QStringLiteral("Žádná karta nebyla ještě načtena"));
    plain[0] = 1;
    EXPECT_EQ(std::get<QString>(DecodeV1LastMedium(plain, table, key)),
              QStringLiteral("Došlo k chybě, karta nebyla přidána"));
    EXPECT_EQ(std::get<QString>(DecodeV1LastMedium(std::span<const uint8_t>(plain).first(5), table, key)),
              QStringLiteral("Došlo k chybě, karta nebyla přidána"));
}

TEST(ArdelV1LastMediumAnswer, ReaderTextAndIButtonReading) {
    // A 14-character text with the id in characters 3 to 12 is accepted. The 12-character text is
    // refused as bad data, 4 characters as too little data, and empty text asks for a card first.
    EXPECT_EQ(std::get<V1PresentedMedium>(DecodeRfidReaderText("xx0102030405"
                                                               "01"))
                  .id,
              QStringLiteral("0102030405"));
    EXPECT_EQ(std::get<QString>(DecodeRfidReaderText("010203040502")),
              QStringLiteral("Chybná data ze čtečky karet"));
    EXPECT_EQ(std::get<QString>(DecodeRfidReaderText("0102")),
              QStringLiteral("Chyba při čtení dat - málo dat"));
    EXPECT_EQ(std::get<QString>(DecodeRfidReaderText("")),
              QStringLiteral("Přiložte nejdřív kartu k USB čtečce"));

    // The six bytes after the first three come out as the id in upper-case hex, and the type is
    // named iButton.
    const auto button = DecodeConfiguratorIButton(hex("0701"
                                                      "40"
                                                      "a1a2a3a4a5a6"));
    EXPECT_EQ(button.typeName, QStringLiteral("iButton"));
    EXPECT_EQ(button.id, QStringLiteral("A1A2A3A4A5A6"));
    // A three-byte read whose third byte is 0 decodes to type 0.
    EXPECT_EQ(DecodeConfiguratorIButton(hex("010100")).type, 0);
    // A count larger than what came is cut to what came.
    EXPECT_EQ(DecodeConfiguratorIButton(hex("ff01"
                                            "20"
                                            "0102"))
                  .id,
              QStringLiteral("0102"));
}

} // namespace
} // namespace vesk
