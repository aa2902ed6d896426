#include "base/IniFile.h"
#include "unitlist/UnitTypeRegistry.h"
#include "units/rt37/Rt37Codec.h"
#include "units/rt37/Rt37UnitType.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesk {
namespace {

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
        TCteckaRT37 decoded = rt37(1, 1, 1, 1, 1, 1, 1, 1);
        ASSERT_TRUE(DecodeRt37Image(c.image, decoded));
        EXPECT_EQ(decoded, c.record) << c.unitId;
    }
}

TEST(Rt37Codec, EncodeKeepsLowBytesAndDecodeIgnoresTheId) {
    EXPECT_EQ(EncodeRt37Image(300, rt37(256 + 5, -1, 0, 0, 0x1234, 0, 0, 0)),
              (Rt37Image{0x2C, 0x05, 0xFF, 0, 0, 0x34, 0, 0, 0}));
    TCteckaRT37 r;
    const uint8_t image[] = {0x99, 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(DecodeRt37Image(image, r));
    EXPECT_EQ(r, rt37(1, 2, 3, 4, 5, 6, 7, 8));
}

TEST(Rt37Codec, OnlyANineByteImageIsDecoded) {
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
    EXPECT_EQ(static_cast<const TCteckaRT37&>(*fresh), rt37(7, 50, 0, 0, 0, 17, 4, 0));

    IniFile ini;
    TSeznamZarizeni unit;
    entry->writeKeys(unit, rt37(1, 2, 3, 4, 5, 6, 7, 8), ini, "S");
    EXPECT_EQ(ini.serialize(IniFile::LineEnding::Lf), "[S]\nTargetID=1\nCasZakmitu=2\nConfig1=3\nAutoOpen=4\n"
                                                      "CasRele=5\nsndAutoOpen=6\nsndOpen=7\nDefaultLED=8\n");

    IniFile partial;
    partial.parse("[S]\nCasZakmitu=9\nsndOpen=nic\nDefaultLED=$1F\n");
    TCteckaRT37 read = rt37(0, 0, 0, 0, 0, 0, 0, 0);
    entry->readKeys(unit, read, partial, "S");
    EXPECT_EQ(read, rt37(7, 9, 0, 0, 0, 17, 4, 31));
}

} // namespace
} // namespace vesk
