#include "readers/zl9/Zl9Codec.h"
#include "base/FieldParsers.h"
#include "base/IniFile.h"
#include "readers/zl9/Zl9Fields.h"
#include "readers/zl9/Zl9Text.h"
#include "readers/zl9/Zl9UnitType.h"
#include "unitlist/SeznamZarizeni.h"
#include "unitlist/UnitTypeRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk {
namespace {

// A record in which every setting differs from its default, so a byte in the wrong place shows.
TZL9 zl9Sample() {
    TZL9 r;
    r.Oznamovat = 7;
    r.CasRele1 = 0x1234;
    r.CasRele2 = 65535;
    r.CasZakmitu = 20;
    r.NegaceVstupu = Zl9InputB;
    r.Sifrovani = 2;
    r.PristupZamku = 1;
    r.ReleCode = 0x34;
    r.ReleCodeOK = 0x12;
    r.ReleTelefon = 0x56;
    r.ReleCall = 0x78;
    r.PrideleniKodu = 14;
    r.Group = 15;
    r.CasZmeny = 0x0102;
    r.PocetOpakovani = 18;
    r.DobaOpakovani = 19;
    r.Config = Zl9VyzadovatOdpoved | Zl9PovolitHavarie;
    r.ReleAlarm = 0x81;
    r.ReleAlarmDis = 0x18;
    r.PocetAlarmu = 24;
    r.IDRusiAlarm = 25;
    r.AktivaceAlarmu = 26;
    r.AlarmInputs = 1;
    r.EnterInputs = 3;
    r.Sirena = 29;
    r.Z1Inputs1 = 1;
    r.Z1Inputs0 = 2;
    r.Z2Inputs1 = 3;
    r.Z2Inputs0 = 1;
    r.AkceByteID = 34;
    r.AkceByteValue = 35;
    r.Akce1Komu = 36;
    r.Akce2Komu = 37;
    r.ReleOpen = 0x21;
    r.HavarieDevice = 39;
    r.Casovac1 = 0xBEEF;
    r.Casovac2 = 300;
    r.ParamCasovace1 = 0x1F;
    r.ParamCasovace2 = 0x05;
    r.Akce1 = 18;
    r.Akce2 = 17;
    r.Akce1OFF = 3;
    r.Akce2OFF = 4;
    r.AkceHavarie1 = 11;
    r.AkceHavarie0 = 12;
    r.ZapomenoutSirenu = 52;
    r.DidId1 = 1;
    r.DidId2 = 2;
    r.DidId3 = 3;
    r.DidId4 = 4;
    r.DidRele1 = 0x11;
    r.DidRele2 = 0x22;
    r.DidRele3 = 0x33;
    r.DidRele4 = 0x44;
    r.DidVirt1 = 1001;
    r.DidVirt2 = 2002;
    r.DidVirt3 = 3003;
    r.DidVirt4 = 65535;
    r.PovolenaIDCall = {1, 2, 3, 4, 5, 6, 7, 8};
    r.Code = {1, 2, 255, 4, 5, 6};
    r.Zprava1 = {0x10, 0x20, 0x30, 6, 0x50, 0x60};
    r.Zprava2 = {0xAA, 0xBB, 0xCC, 16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    r.Heslo = QStringLiteral("tajne");
    r.Popis = QStringLiteral("Brána");
    r.TextAlarmu = QStringLiteral("Poplach!");
    return r;
}

TEST(Zl9Codec, SettingsLieAtTheirEepromPlaces) {
    const std::vector<uint8_t> image = EncodeZl9Image(12, zl9Sample());
    ASSERT_EQ(image.size(), kZl9EepromSize);
    const struct {
        size_t at;
        std::vector<uint8_t> bytes;
    } places[] = {
        {0, {12, 7, 0x34, 0x12, 0xFF, 0xFF, 20, 2, 2, 1, 0x34, 0x12, 0x56, 0x78, 14, 15, 0x02, 0x01, 18, 19}},
        {20, {0x01, 0x02, 0x81, 0x18, 24, 25, 26, 1, 3, 29, 1, 2, 3, 1, 34, 35, 36, 37, 0x21, 39}},
        {40, {0xEF, 0xBE, 0x2C, 0x01, 0x1F, 0x05, 18, 17, 3, 4, 11, 12, 52, 0, 0, 0}},
        {56, {1, 2, 3, 4, 0x11, 0x22, 0x33, 0x44, 0xE9, 0x03, 0xD2, 0x07, 0xBB, 0x0B, 0xFF, 0xFF}},
        {72, {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 0xFF, 4, 5, 6, 0, 0, 0x10, 0x20, 0x30, 6, 0x50, 0x60, 0}},
        {104, {0xAA, 0xBB, 0xCC, 16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 't', 'a', 'j', 'n', 'e', 0}},
        {136, {'B', 'r', 0xC3, 0xA1, 'n', 'a', 0}},
        {152, {'P', 'o', 'p', 'l', 'a', 'c', 'h', '!', 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& p : places)
        for (size_t i = 0; i < p.bytes.size(); ++i)
            EXPECT_EQ(image[p.at + i], p.bytes[i]) << "E[" << p.at + i << "]";

    TZL9 back;
    CodeTable table{};
    table[0] = 0x5A;
    ASSERT_TRUE(DecodeZl9Image(image, table, back));
    TZL9 expected = zl9Sample();
    expected.CodeTable = table;
    EXPECT_EQ(back, expected);
}

TEST(Zl9Codec, DefaultsAndTheEncipheredTail) {
    const std::vector<uint8_t> plain = EncodeZl9Image(5, TZL9{});
    EXPECT_EQ(plain[1], 1);
    EXPECT_EQ(plain[2], 30);
    EXPECT_EQ(plain[19], 10);
    EXPECT_EQ(std::vector<uint8_t>(plain.begin() + 80, plain.begin() + 86), std::vector<uint8_t>(6, 0xFF));
    const std::vector<uint8_t> enciphered = EncodeZl9Image(5, TZL9{}, true);
    ASSERT_EQ(enciphered.size(), kZl9EncipheredEepromSize);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), enciphered.begin()));
    EXPECT_EQ(std::vector<uint8_t>(enciphered.begin() + 168, enciphered.end()),
              std::vector<uint8_t>(24, 0xFF));
}

TEST(Zl9Codec, ShortImagesAndOtherFlashSizes) {
    TZL9 r = zl9Sample();
    const std::vector<uint8_t> shortImage(kZl9EepromSize - 1, 0);
    EXPECT_FALSE(DecodeZl9Image(shortImage, {}, r));
    EXPECT_EQ(r, zl9Sample());

    // A 192-byte (enciphered) image decodes; a FLASH image of another size leaves the code table.
    const std::vector<uint8_t> image = EncodeZl9Image(1, TZL9{}, true);
    const std::vector<uint8_t> flash(255, 0x77);
    ASSERT_TRUE(DecodeZl9Image(image, flash, r));
    EXPECT_EQ(r.CodeTable, TZL9{}.CodeTable);
    EXPECT_EQ(r.TextAlarmu, "Alarm ZL9!");
}

TEST(Zl9Codec, TextsAreCutToSixteenBytes) {
    TZL9 r;
    r.TextAlarmu = QStringLiteral("Vniknutí do objektu!"); // 20 characters, 21 bytes
    r.Popis = QStringLiteral("0123456789ABCDEF");
    TZL9 back;
    ASSERT_TRUE(DecodeZl9Image(EncodeZl9Image(3, r), {}, back));
    EXPECT_EQ(back.TextAlarmu, QStringLiteral("Vniknutí do obj"));
    EXPECT_EQ(back.TextAlarmu.toUtf8().size(), 16);
    EXPECT_EQ(back.Popis, r.Popis);

    r.TextAlarmu = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    ASSERT_TRUE(DecodeZl9Image(EncodeZl9Image(3, r), {}, back));
    EXPECT_EQ(back.TextAlarmu, QStringLiteral("ABCDEFGHIJKLMNOP"));
}

TEST(Zl9Text, RelayPairsHoldTwoFourBitChoices) {
    EXPECT_EQ(Zl9RelayPair(4, 3), 0x34); // "Změna" on A, "Sepnutí" on B
    EXPECT_EQ(Zl9RelayA(0x34), 4);
    EXPECT_EQ(Zl9RelayB(0x34), 3);
    EXPECT_EQ(Zl9RelayPair(15, 15), 0xFF);
    EXPECT_EQ(Zl9RelayPair(0, 0), 0);
    for (auto [a, b] : {std::pair{16, 0}, std::pair{0, 16}, std::pair{-1, 0}, std::pair{255, 3}})
        EXPECT_EQ(Zl9RelayPair(a, b), std::nullopt) << a << "/" << b;
    EXPECT_EQ(Zl9RelayErrorText(QStringLiteral("Alarm A")), "Chyba - Alarm A (0-15)");
    EXPECT_EQ(Zl9RelayItems().at(4), "Změna");
    EXPECT_EQ(Zl9RelayItems().at(3), "Sepnutí");
    EXPECT_EQ(Zl9ActionItems().size(), 19);
}

TEST(Zl9Text, KeypadCodeDigits) {
    const struct {
        const char* typed;
        DigitStringResult result;
        Zl9Code stored;
        const char* shown;
    } cases[] = {
        {"123456", DigitStringResult::Ok, {1, 2, 3, 4, 5, 6}, "123456"},
        {"12A456", DigitStringResult::NotDigit, {1, 2, 255, 4, 5, 6}, "12-456"},
        {"1-3456", DigitStringResult::NotDigit, {1, 255, 3, 4, 5, 6}, "1-3456"},
        {"12 456", DigitStringResult::NotDigit, {1, 2, 255, 4, 5, 6}, "12-456"},
    };
    for (const auto& c : cases) {
        Zl9Code code{};
        EXPECT_EQ(parseDigitString(QString::fromUtf8(c.typed), code), c.result) << c.typed;
        EXPECT_EQ(code, c.stored) << c.typed;
        EXPECT_EQ(Zl9CodeText(code), QString::fromUtf8(c.shown)) << c.typed;
    }
    Zl9Code untouched{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(parseDigitString(u"12345", untouched), DigitStringResult::BadLength);
    EXPECT_EQ(untouched, (Zl9Code{9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(digitStringErrorText(QStringLiteral("Číselný kód"), 6), "Číselný kód musí mít 6 znaků");
    EXPECT_EQ(Zl9CodeText(Zl9Code{0, 9, 10, 255, 200, 7}), "09---7");
}

TEST(Zl9Fields, WindowChecksAndStoredValues) {
    const struct {
        const char* key;
        const char* text;
        std::optional<int32_t> stored;
        const char* error;
    } cases[] = {
        {"CasRele1", "6553.5", 65535, ""},
        {"CasRele1", "6553.6", {}, "Chyba - Čas relé A (0.0-6553.5)"},
        {"CasRele2", "-1", {}, "Chyba - Čas relé B (0.0-6553.5)"},
        {"CasZmeny", "0.5", 5, ""},
        {"Oznamovat", "256", {}, "Chyba - Oznamovat (0-255)"},
        {"DID-VirtualCall3", "65535", 65535, ""},
        {"DID-VirtualCall0", "65536", {}, "Chyba - Doplňková ID/Virtuální/1 (0-65535)"},
        {"DID-IDs1", "300", {}, "Chyba - Doplňková ID/ID/2 (0-255)"},
        {"Casovac2", "65535", 65535, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        const auto* field = Zl9Fields().find(QString::fromUtf8(c.key));
        ASSERT_NE(field, nullptr);
        const FieldInput in = parseShown(*field, QString::fromUtf8(c.text));
        EXPECT_EQ(in.value, c.stored);
        EXPECT_EQ(in.error, QString::fromUtf8(c.error));
    }

    // veskctl's stored forms: the relay byte and the keypad code bytes.
    TZL9 r;
    const auto& table = Zl9Fields();
    EXPECT_EQ(table.setStored(*table.find(u"ReleCode"), u"52", r), std::nullopt);
    EXPECT_EQ(EncodeZl9Image(1, r)[10], 0x34);
    EXPECT_EQ(table.setStored(*table.find(u"Code"), u"0102FF040506", r), std::nullopt);
    EXPECT_EQ(r.Code, (Zl9Code{1, 2, 255, 4, 5, 6}));
    EXPECT_EQ(table.storedText(*table.find(u"Code"), r), "0102FF040506");
    EXPECT_TRUE(table.setStored(*table.find(u"Code"), u"0102FF0405", r).has_value());
    EXPECT_TRUE(table.setStored(*table.find(u"Code"), u"0102FF04050G", r).has_value());
    EXPECT_EQ(r.Code, (Zl9Code{1, 2, 255, 4, 5, 6}));
    EXPECT_TRUE(table.find(u"Code")->secret);
    EXPECT_TRUE(table.find(u"Heslo")->secret);
    EXPECT_EQ(table.setStored(*table.find(u"PovolenaIDCall"), u"1,2,,300", r), std::nullopt);
    EXPECT_EQ(r.PovolenaIDCall, (Zl9CallerIds{1, 2, 0, 44, 0, 0, 0, 0}));
    EXPECT_EQ(*table.setStored(*table.find(u"Zprava1"), u"0102030A", r), "Chyba Zpráva 1 (délka)");
}

TEST(Zl9UnitType, UnitListKeysInOrderWithDefaults) {
    UnitTypeRegistry registry;
    RegisterZL9(registry);
    const UnitTypeEntry* entry = registry.find(UnitZL9);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->makeSettings && entry->writeKeys && entry->readKeys);

    IniFile ini;
    TSeznamZarizeni unit;
    entry->writeKeys(unit, TZL9{}, ini, "S");
    const QString text = QString::fromUtf8(ini.serialize(IniFile::LineEnding::Lf));
    EXPECT_TRUE(
        text.startsWith("[S]\nOznamovat=1\nCasRele1=30\nCasRele2=30\nCasZakmitu=50\nNegaceVstupu=0\n"))
        << text.toStdString();
    for (const char* line :
         {"\nDID-IDs3=0\n", "\nDID-Rele0=0\n", "\nDID-VirtualCall2=0\n", "\nCode=FFFFFFFFFFFF\n",
          "\nPovolenaIDCall=0000000000000000\n", "\nTextAlarmu=Alarm ZL9!\n", "\nPopis=ZL9\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;

    // Missing keys give the defaults; password, name and code table come from the unit record.
    IniFile partial;
    partial.parse("[S]\nReleCode=52\nDID-VirtualCall1=2002\nZprava1=0102\nTextAlarmu=Pozor\n");
    unit.password = QStringLiteral("heslo1");
    unit.name = QStringLiteral("Vrata");
    unit.codeTable[3] = 0x33;
    TZL9 read = zl9Sample();
    entry->readKeys(unit, read, partial, "S");
    TZL9 expected;
    expected.ReleCode = 52;
    expected.DidVirt2 = 2002;
    expected.Zprava1 = {1, 2};
    expected.TextAlarmu = QStringLiteral("Pozor");
    expected.Heslo = unit.password;
    expected.Popis = unit.name;
    expected.CodeTable = unit.codeTable;
    EXPECT_EQ(read, expected);
}

} // namespace
} // namespace vesk
