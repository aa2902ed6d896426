/*
 * Tests the RT37's nine-byte EEPROM image codec, its unit type registration, and the table of
 * fields behind both the window and veskctl. Encoding puts the unit ID first and then each record
 * field as one byte, and decoding ignores that ID byte. The registry entry supplies default
 * settings and reads and writes INI keys in record order, falling back to defaults for missing or
 * bad values. The field table parses shown text, with tenths for times and hex for the LED, and
 * separately sets stored values with their own range messages.
 */
#include "base/IniFile.h"
#include "unitlist/UnitTypeRegistry.h"
#include "units/rt37/Rt37Codec.h"
#include "units/rt37/Rt37Fields.h"
#include "units/rt37/Rt37UnitType.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk {
namespace {

// Arguments follow the record's field order, which is also the image order after the ID byte.
TCteckaRT37 rt37(int target, int bounce, int flags, int autoOpen, int relay, int sndAuto, int sndOpen,
                 int led) {
    TCteckaRT37 r;
    r.TargetID = target;
    r.CasZakmitu = bounce;
    r.Config1 = flags;
    r.AutoOpen = autoOpen;
    r.CasRele = relay;
    r.sndAutoOpen = sndAuto;
    r.sndOpen = sndOpen;
    r.DefaultLED = led;
    return r;
}

TEST(Rt37Codec, ImageBytesMatchFieldsInRecordOrder) {
    struct Case {
        int unitId;
        TCteckaRT37 record;
        Rt37Image image;
    } cases[] = {
        {47, TCteckaRT37{}, {0x2F, 7, 50, 0, 0, 0, 17, 4, 0}},
        {1,
         rt37(255, 1, 0x1F, 255, 255, 0, 255, 0x1F),
         {0x01, 0xFF, 0x01, 0x1F, 0xFF, 0xFF, 0x00, 0xFF, 0x1F}},
        {254, rt37(0, 10, 0x05, 25, 30, 3, 4, 7), {0xFE, 0x00, 0x0A, 0x05, 0x19, 0x1E, 0x03, 0x04, 0x07}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeRt37Image(c.unitId, c.record), c.image) << c.unitId;
        // Decoding starts from a record of all ones, so each field has to be overwritten by the
        // image to match.
        TCteckaRT37 decoded = rt37(1, 1, 1, 1, 1, 1, 1, 1);
        ASSERT_TRUE(DecodeRt37Image(c.image, decoded));
        EXPECT_EQ(decoded, c.record) << c.unitId;
    }
}

TEST(Rt37Codec, EncodeKeepsLowBytesAndDecodeIgnoresTheId) {
    // Only the low byte of each value is kept: 300 becomes 0x2C, 261 becomes 5, -1 becomes 0xFF
    // and 0x1234 becomes 0x34.
    EXPECT_EQ(EncodeRt37Image(300, rt37(256 + 5, -1, 0, 0, 0x1234, 0, 0, 0)),
              (Rt37Image{0x2C, 0x05, 0xFF, 0, 0, 0x34, 0, 0, 0}));
    TCteckaRT37 r;
    const uint8_t image[] = {0x99, 1, 2, 3, 4, 5, 6, 7, 8};
    // The leading 0x99 is an ID byte and is not stored in the record.
    ASSERT_TRUE(DecodeRt37Image(image, r));
    EXPECT_EQ(r, rt37(1, 2, 3, 4, 5, 6, 7, 8));
}

TEST(Rt37Codec, OnlyANineByteImageIsDecoded) {
    // Any length other than nine is refused, and the record stays at its defaults.
    for (size_t size : {0u, 1u, 8u, 10u, 16u}) {
        const std::vector<uint8_t> image(size, 0xAA);
        TCteckaRT37 r;
        EXPECT_FALSE(DecodeRt37Image(image, r)) << size;
        EXPECT_EQ(r, TCteckaRT37{}) << size;
    }
}

TEST(Rt37UnitType, KeysInOrderWithDefaults) {
    UnitTypeRegistry registry;
    RegisterRt37(registry);
    const UnitTypeEntry* entry = registry.find(UnitRT37);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name(), "Čtečka RT37");
    EXPECT_FALSE(entry->isController());
    ASSERT_TRUE(entry->makeSettings && entry->writeKeys && entry->readKeys);
    const auto fresh = entry->makeSettings();
    // Fresh settings are the same defaults the codec test encodes.
    EXPECT_EQ(static_cast<const TCteckaRT37&>(*fresh), rt37(7, 50, 0, 0, 0, 17, 4, 0));

    IniFile ini;
    TSeznamZarizeni unit;
    entry->writeKeys(unit, rt37(1, 2, 3, 4, 5, 6, 7, 8), ini, "S");
    // Keys are written in record order under the given section.
    EXPECT_EQ(ini.serialize(IniFile::LineEnding::Lf), "[S]\nTargetID=1\nCasZakmitu=2\nConfig1=3\nAutoOpen=4\n"
                                                      "CasRele=5\nsndAutoOpen=6\nsndOpen=7\nDefaultLED=8\n");

    IniFile partial;
    partial.parse("[S]\nCasZakmitu=9\nsndOpen=nic\nDefaultLED=$1F\n");
    TCteckaRT37 read = rt37(0, 0, 0, 0, 0, 0, 0, 0);
    // Missing keys fall back to defaults (TargetID becomes 7 from a start of 0), the unparsable
    // "nic" gives sndOpen its default 4, and "$1F" reads as hex 31.
    entry->readKeys(unit, read, partial, "S");
    EXPECT_EQ(read, rt37(7, 9, 0, 0, 0, 17, 4, 31));
}

// The window's checks come from the table, with the window's messages and the shown units.
TEST(Rt37Fields, WindowChecksAndMessages) {
    // Times are typed in tenths with a point: "25.5" stores 255 and "4.5" stores 45, while a comma
    // is refused. The LED is typed in hex, so "100" is 256 and out of range. An empty error means
    // success.
    const struct {
        const char* key;
        const char* text;
        std::optional<int32_t> stored;
        const char* error;
    } cases[] = {
        {"TargetID", "0", 0, ""},
        {"TargetID", "256", {}, "Chyba - Oznamovat (0-255)"},
        {"CasZakmitu", "1", 1, ""},
        {"CasZakmitu", "0", {}, "Chyba - Čas zákmitů vstupů (1-255)"},
        {"AutoOpen", "25.5", 255, ""},
        {"AutoOpen", "4.5", 45, ""},
        {"AutoOpen", "25.6", {}, "Chyba - Automatické otevření (0.0-25.5)"},
        {"CasRele", "1,5", {}, "Chyba - Čas relé (0.0-25.5)"},
        {"sndAutoOpen", "-1", {}, "Chyba - Zvuk auto otevření (0-255)"},
        {"sndOpen", "300", {}, "Chyba - Zvuk otevření (0-255)"},
        {"DefaultLED", "1F", 31, ""},
        {"DefaultLED", "100", {}, "Chybně zadaná výchozí LED (0-255)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        const auto* field = Rt37Fields().find(QString::fromUtf8(c.key));
        ASSERT_NE(field, nullptr);
        const FieldInput in = parseShown(*field, QString::fromUtf8(c.text));
        EXPECT_EQ(in.value, c.stored);
        EXPECT_EQ(in.error, QString::fromUtf8(c.error));
    }
    // shownText turns stored values back into shown ones: 45 becomes "4.5" and 31 becomes "1F".
    EXPECT_EQ(shownText(*Rt37Fields().find(u"AutoOpen"), 45), "4.5");
    EXPECT_EQ(shownText(*Rt37Fields().find(u"DefaultLED"), 31), "1F");
}

// veskctl works in the file's units: the times in tenths, the flags as one number.
TEST(Rt37Fields, StoredRangesOfVeskctl) {
    const FieldTable<TCteckaRT37>& t = Rt37Fields();
    EXPECT_EQ(t.keys(), (QStringList{"TargetID", "CasZakmitu", "Config1", "AutoOpen", "CasRele",
                                     "sndAutoOpen", "sndOpen", "DefaultLED"}));
    TCteckaRT37 r;
    // setStored takes stored units, so AutoOpen accepts 255 directly rather than tenths.
    EXPECT_EQ(t.setStored(*t.find(u"AutoOpen"), u"255", r), std::nullopt);
    EXPECT_EQ(r.AutoOpen, 255);
    // find matches "config1" regardless of case, and Config1 is limited to 0-31.
    EXPECT_EQ(t.setStored(*t.find(u"config1"), u"32", r), QStringLiteral("Chyba - Config1 (0-31)"));
    EXPECT_EQ(t.setStored(*t.find(u"CasZakmitu"), u"0", r), QStringLiteral("Chyba - CasZakmitu (1-255)"));
    // A refused setStored leaves the field at its earlier value, the default 50.
    EXPECT_EQ(r.CasZakmitu, 50);
}

} // namespace
} // namespace vesk
