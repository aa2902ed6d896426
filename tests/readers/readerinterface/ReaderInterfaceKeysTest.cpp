/*
 * Checks WriteInterfaceKeys and ReadInterfaceKeys, which move a reader-interface record to and
 * from one INI section of the unit-list file, and their use by unitListToIni and unitListFromIni.
 * Keys are written in a fixed order with Config and InputConfig last. Missing keys read back as
 * file defaults, and the password, description and code table come from the unit-list entry. The
 * bit rate is not stored.
 */
#include "base/IniFile.h"
#include "readers/readerinterface/ReaderInterfaceKeys.h"
#include "unitlist/SeznamZarizeni.h"
#include "unitlist/UnitListFile.h"
#include "unitlist/UnitTypeRegistry.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ReaderInterfaceKeys, WrittenInFileOrder) {
    TRozhraniCtecky r;
    r.TargetID = 9;
    r.AutoOpenTime = 15;
    r.Config = 0x11;
    r.InputConfig = 0x81;
    r.Usporadani.fill(0);
    r.Usporadani[0] = 3;
    r.Usporadani[31] = -1;
    IniFile ini;
    WriteInterfaceKeys(r, ini, QStringLiteral("S"));
    // Usporadani is written as 32 entries of two hex digits each, so -1 shows as FF.
    EXPECT_EQ(ini.serialize(IniFile::LineEnding::Lf),
              "[S]\nTargetID=9\nTypCtecky=1\nAutoOpen=15\nCasRele=30\nsndAutoOpen=17\nsndOpen=21\n"
              "sndDenied=22\nDefaultLED=2\nPConfig=0\nCasLimitCtecky=5\nWiegandNextBit=30\nNahrada=0\n"
              "ZmenaDelky=0\nSifrovani=0\nPristupZamku=0\nZpravaZJednotky=136\nDelkaKlavesnice=0\n"
              "CasKlavesnice=30\nCasLED=30\n"
              "Usporadani=03000000000000000000000000000000000000000000000000000000000000FF\n"
              "Config=17\nInputConfig=129\n");
}

TEST(ReaderInterfaceKeys, MissingKeysTakeTheFileDefaults) {
    IniFile ini;
    ini.writeString(QStringLiteral("S"), QStringLiteral("CasRele"), QStringLiteral("45"));
    TSeznamZarizeni unit;
    unit.name = QStringLiteral("Vrata");
    unit.password = QStringLiteral("heslo");
    unit.codeTable.fill(7);
    TRozhraniCtecky r;
    // Missing keys give file defaults that differ from a new record's: DefaultLED reads 4 where a
    // new record writes 2.
    ReadInterfaceKeys(unit, r, ini, QStringLiteral("S"));
    EXPECT_EQ(r.CasRele, 45);
    EXPECT_EQ(r.TargetID, 7);
    EXPECT_EQ(r.DefaultLED, 4);
    EXPECT_EQ(r.CasLED, 30);
    EXPECT_EQ(r.InputConfig, 3);
    EXPECT_EQ(r.ZpravaZJednotky, 136);
    EXPECT_EQ(r.Heslo, unit.password);
    EXPECT_EQ(r.Popis, unit.name);
    EXPECT_EQ(r.CodeTable, unit.codeTable);
    // The file never holds the bit rate, and here no byte order: both come from the unit.
    EXPECT_FALSE(r.bitrateKnown);
    EXPECT_FALSE(r.orderingKnown);
}

TEST(ReaderInterfaceKeys, UnknownByteOrderSurvivesSaveAndLoad) {
    TSeznamZarizeni unit;
    unit.id = 5;
    unit.type = UnitReaderInterface;
    auto record = std::make_unique<TRozhraniCtecky>();
    record->Usporadani[0] = -3;
    // The bit rate is not saved, so it comes back unknown.
    record->Bitrate = 19200;
    unit.settings = std::move(record);
    UnitList list;
    list.append(unit);

    const UnitList once = unitListFromIni(unitListToIni(list, UnitTypeRegistry::instance()),
                                          UnitTypeRegistry::instance());
    const auto* loaded = once[0].settingsAs<TRozhraniCtecky>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Usporadani[0], -3);
    EXPECT_TRUE(loaded->orderingKnown);
    EXPECT_FALSE(loaded->bitrateKnown);

    // The loaded entry is copied and its byte order marked unknown. The key is then written with
    // an empty value rather than left out, since the default x would return for a missing key.
    // Reading it back keeps the order unknown.
    TSeznamZarizeni unknown = once[0];
    unknown.settingsAs<TRozhraniCtecky>()->orderingKnown = false;
    UnitList again;
    again.append(unknown);
    const IniFile ini = unitListToIni(again, UnitTypeRegistry::instance());
    EXPECT_EQ(ini.readString(QStringLiteral("Zarizeni 5"), QStringLiteral("Usporadani"), QStringLiteral("x")),
              QString());
    EXPECT_FALSE(unitListFromIni(ini, UnitTypeRegistry::instance())[0].settingsAs<TRozhraniCtecky>()->orderingKnown);
}

} // namespace
} // namespace vesk
