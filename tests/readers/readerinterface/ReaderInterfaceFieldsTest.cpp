/*
 * Checks the field table that describes each reader-interface setting for the unit-list file, the
 * settings window and stored-value text. It covers the INI keys written and read with their
 * defaults, how an unknown byte order survives save and load, what the window accepts or rejects
 * and with which message, and how stored values are set from text. field() looks a key up in
 * ReaderInterfaceFields(). parseShown converts window text, while setStored and storedText work on
 * stored values.
 */
#include "readers/readerinterface/ReaderInterfaceFields.h"
#include "base/IniFile.h"
#include "unitlist/SeznamZarizeni.h"
#include "unitlist/UnitListFile.h"
#include "unitlist/UnitTypeRegistry.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

const FieldTable<TRozhraniCtecky>::FieldType& field(const char* key) {
    const auto* f = ReaderInterfaceFields().find(QString::fromLatin1(key));
    EXPECT_NE(f, nullptr) << key;
    return *f;
}

TEST(ReaderInterfaceFields, UnitListKeysInFileOrder) {
    TRozhraniCtecky r;
    r.TargetID = 9;
    r.AutoOpenTime = 15;
    // Config 0x11 and InputConfig 0x81 are written as decimal 17 and 129, after all the other
    // keys.
    r.Config = 0x11;
    r.InputConfig = 0x81;
    r.Usporadani.fill(0);
    r.Usporadani[0] = 3;
    r.Usporadani[31] = -1;
    IniFile ini;
    WriteInterfaceKeys(r, ini, QStringLiteral("S"));
    // Fields left at their defaults still get keys, while the bit rate, password and description
    // get none. Usporadani is two hex digits per entry, so -1 shows as FF.
    EXPECT_EQ(ini.serialize(IniFile::LineEnding::Lf),
              "[S]\nTargetID=9\nTypCtecky=1\nAutoOpen=15\nCasRele=30\nsndAutoOpen=17\nsndOpen=21\n"
              "sndDenied=22\nDefaultLED=2\nPConfig=0\nCasLimitCtecky=5\nWiegandNextBit=30\nNahrada=0\n"
              "ZmenaDelky=0\nSifrovani=0\nPristupZamku=0\nZpravaZJednotky=136\nDelkaKlavesnice=0\n"
              "CasKlavesnice=30\nCasLED=30\n"
              "Usporadani=03000000000000000000000000000000000000000000000000000000000000FF\n"
              "Config=17\nInputConfig=129\n");
}

TEST(ReaderInterfaceFields, MissingKeysTakeTheFileDefaults) {
    IniFile ini;
    ini.writeString(QStringLiteral("S"), QStringLiteral("CasRele"), QStringLiteral("45"));
    TSeznamZarizeni unit;
    unit.name = QStringLiteral("Vrata");
    unit.password = QStringLiteral("heslo");
    unit.codeTable.fill(7);
    TRozhraniCtecky r;
    // Presetting 99 shows that missing keys overwrite the record instead of keeping its values.
    r.TargetID = r.DefaultLED = r.InputConfig = 99;
    ReadInterfaceKeys(unit, r, ini, QStringLiteral("S"));
    EXPECT_EQ(r.CasRele, 45);
    EXPECT_EQ(r.TargetID, 7);
    // The file default for DefaultLED is 4, not the 2 that a new record writes.
    EXPECT_EQ(r.DefaultLED, 4);
    EXPECT_EQ(r.CasLED, 30);
    EXPECT_EQ(r.InputConfig, 3);
    EXPECT_EQ(r.ZpravaZJednotky, 136);
    // Password, description and code table come from the unit-list entry, not from keys.
    EXPECT_EQ(r.Heslo, unit.password);
    EXPECT_EQ(r.Popis, unit.name);
    EXPECT_EQ(r.CodeTable, unit.codeTable);
    // The file never holds the bit rate, and here no byte order: both come from the unit.
    EXPECT_FALSE(r.bitrateKnown);
    EXPECT_FALSE(r.orderingKnown);
}

TEST(ReaderInterfaceFields, UnknownByteOrderSurvivesSaveAndLoad) {
    TSeznamZarizeni unit;
    unit.id = 5;
    unit.type = UnitReaderInterface;
    auto record = std::make_unique<TRozhraniCtecky>();
    record->Usporadani[0] = -3;
    // The bit rate is set but not saved, so after loading it is unknown.
    record->Bitrate = 19200;
    unit.settings = std::move(record);
    UnitList list;
    list.append(unit);
    const UnitTypeRegistry& registry = UnitTypeRegistry::instance();

    UnitList once = unitListFromIni(unitListToIni(list, registry), registry);
    auto* loaded = once[0].settingsAs<TRozhraniCtecky>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Usporadani[0], -3);
    EXPECT_TRUE(loaded->orderingKnown);
    EXPECT_FALSE(loaded->bitrateKnown);

    // With the byte order unknown, Usporadani is written with an empty value and Bitrate stays
    // absent. Loading the empty key leaves the order unknown.
    loaded->orderingKnown = false;
    const IniFile ini = unitListToIni(once, registry);
    // A missing key would return the default x, so an empty result shows the key is present with
    // no value.
    EXPECT_EQ(ini.readString(QStringLiteral("Zarizeni 5"), QStringLiteral("Usporadani"), QStringLiteral("x")),
              QString());
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Zarizeni 5"), QStringLiteral("Bitrate")));
    EXPECT_FALSE(unitListFromIni(ini, registry)[0].settingsAs<TRozhraniCtecky>()->orderingKnown);
}

TEST(ReaderInterfaceFields, WindowChecksAndTheirMessages) {
    const struct {
        const char* key;
        const char* text;
        std::optional<int32_t> stored;
        const char* message;
    } cases[] = {
        {"CasRele", "25.5", 255, ""},
        {"CasRele", "0", std::nullopt, "Chyba - Čas relé (0.1-25.5)"},
        {"AutoOpen", "0", 0, ""},
        {"CasLED", "25.6", std::nullopt, "Chyba - čas LED (0.0-25.5)"},
        {"DefaultLED", "1F", 31, ""},
        {"DefaultLED", "100", std::nullopt, "Chybně zadaná výchozí LED (0-255)"},
        {"ZpravaZJednotky", "77", 77, ""},
        {"ZpravaZJednotky", "1F", std::nullopt, "Chybně zadaný typ zprávy z jednotky (0-255)"},
        {"Nahrada", "256", std::nullopt, "Chybně zadaná náhrada (0-255)"},
        {"ZmenaDelky", "33", std::nullopt, "Chyba - změna délky (0-32)"},
        {"Bitrate", "115200", 115200, ""},
        {"Bitrate", "576001", std::nullopt, "Chyba - serial bitrate (0-576000)"},
        {"WiegandNextBit", "256", std::nullopt, "Chyba - Časový dalšího bitu (0-255)"},
    };
    for (const auto& c : cases) {
        const FieldInput in = parseShown(field(c.key), QString::fromUtf8(c.text));
        EXPECT_EQ(in.value, c.stored) << c.key << " " << c.text;
        EXPECT_EQ(in.error, QString::fromUtf8(c.message)) << c.key << " " << c.text;
    }
    // itemCodes are the values offered in each field's list; Nahrada's list ends at 255.
    EXPECT_EQ(field("DefaultLED").itemCodes, (std::vector<int32_t>{0, 1, 2, 4, 8}));
    EXPECT_EQ(field("ZpravaZJednotky").itemCodes, (std::vector<int32_t>{136, 150, 153}));
    EXPECT_EQ(field("Nahrada").itemCodes.back(), 255);
}

TEST(ReaderInterfaceFields, StoredValuesAsVeskctlSetsThem) {
    const FieldTable<TRozhraniCtecky>& table = ReaderInterfaceFields();
    TRozhraniCtecky r;
    // Stored text may be hex: 0x1C200 is 115200.
    EXPECT_EQ(table.setStored(field("Bitrate"), u"0x1C200", r), std::nullopt);
    EXPECT_EQ(r.Bitrate, 115200);
    // A short list fills the first entries and zeroes the rest.
    EXPECT_EQ(table.setStored(field("Usporadani"), u"3,1,2", r), std::nullopt);
    EXPECT_EQ(table.storedText(field("Usporadani"), r).left(8), QStringLiteral("3,1,2,0,"));
    EXPECT_EQ(table.setStored(field("Usporadani"), u"", r),
              QStringLiteral("Chybně zadané uspořádání (max 32 hodnot -127 až 127 oddělených čárkami)"));
    // The stored CasRele is the raw byte with range 1 to 255, not the tenths the window shows. A
    // rejected value leaves the field at its default of 30.
    EXPECT_EQ(table.setStored(field("CasRele"), u"0", r), QStringLiteral("Chyba - CasRele (1-255)"));
    EXPECT_EQ(r.CasRele, 30);
}

} // namespace
} // namespace vesk
