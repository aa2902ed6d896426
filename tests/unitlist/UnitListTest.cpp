/*
 * Tests the unit list that the program builds from searches and from the add dialog. It covers
 * choosing a free ID, checking hand-entered IDs and dialog type items, removing entries and their
 * owned settings, the text of list lines, and duplicate detection. It also checks the factory
 * defaults of found units, deep copying of per-type settings, and the helpers that move code
 * tables between a unit and the current table.
 */
#include "unitlist/UnitList.h"
#include "cipher/FactorySettings.h"
#include "unitlist/UnitTypeRegistry.h"
#include "support/ScriptedInteraction.h"
#include "units/rt37/CteckaRT37.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace vesk {
namespace {

// Appends an Ardel V1 entry for each ID exactly as given, duplicates and out-of-range IDs
// included, so ID-based checks can be driven from plain lists.
UnitList listWithIds(std::initializer_list<int> ids) {
    UnitList list;
    for (int id : ids)
        list.appendFoundUnit(id, UnitArdelV1);
    return list;
}

TEST(UnitList, SmallestFreeId) {
    UnitList full;
    for (int id = 1; id <= 254; ++id)
        full.appendFoundUnit(id, UnitRT37);
    // Every ID from 1 to 254 is taken, so 0 is the answer that means no free ID is left.
    EXPECT_EQ(full.smallestFreeId(), 0);

    struct Case {
        std::initializer_list<int> ids;
        int expected;
    } cases[] = {{{}, 1}, {{1, 2, 4}, 3}, {{4, 2, 1}, 3}, {{2}, 1}, {{0, 255, 1}, 2}, {{1, 1, 2}, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(listWithIds(c.ids).smallestFreeId(), c.expected)
            << testing::PrintToString(std::vector(c.ids));

    // remove takes a list index, not an ID; index 199 of the ordered 1..254 list holds ID 200,
    // which becomes the smallest free one.
    full.remove(199);
    EXPECT_EQ(full.smallestFreeId(), 200);
}

TEST(UnitList, AddByHandAcceptsOnlyFreeIdsFrom1To254) {
    const UnitTypeRegistry& registry = UnitTypeRegistry::instance();
    struct Case {
        const char* idText;
        bool added;
    } cases[] = {{"3", true},    {"254", true}, {" 7 ", true}, {"1", false},   {"2", false}, {"0", false},
                 {"255", false}, {"-3", false}, {"", false},   {"abc", false}, {"3x", false}};
    // Each case starts from a fresh list holding 1 and 2, so "1" and "2" fail as duplicates.
    // Surrounding spaces are accepted (" 7 "), while trailing text, an empty string, negatives, 0
    // and 255 are refused.
    for (const Case& c : cases) {
        UnitList list = listWithIds({1, 2});
        const auto index = list.addByHand(QString::fromUtf8(c.idText), QStringLiteral("Nový"), 0, registry);
        EXPECT_EQ(index.has_value(), c.added) << c.idText;
        EXPECT_EQ(list.size(), c.added ? 3u : 2u) << c.idText;
    }
    UnitList list;
    // The type argument is an index into the registry's entries; -1 and entries().size() are both
    // out of range, and a refused add leaves the list untouched.
    EXPECT_FALSE(list.addByHand("5", "x", -1, registry));
    EXPECT_FALSE(list.addByHand("5", "x", static_cast<int>(registry.entries().size()), registry));
    EXPECT_TRUE(list.empty());
}

TEST(UnitList, AddByHandTakesTypeFromDialogItemAndGivesReadersTheirSettings) {
    const UnitTypeRegistry& registry = UnitTypeRegistry::instance();
    // The dialog's type items in order; the index given to addByHand selects from this list, so 5
    // is the RT37 and 1 is "Ardel verze 2".
    EXPECT_EQ(registry.addItems(),
              QStringList({"Ardel verze 1", "Ardel verze 2", "Rozhraní čtečky", "Čtečka PN512",
                           "Čtečka Bluetooth", "Čtečka RT37", "Čtečka RFID", "ZL9"}));

    UnitList list;
    const auto rt37 = list.addByHand("20", "Brána", 5, registry);
    ASSERT_TRUE(rt37);
    // addByHand returns the new entry's index, which is used to reach the stored record.
    const TSeznamZarizeni& reader = list[*rt37];
    EXPECT_EQ(reader.id, 20);
    EXPECT_EQ(reader.type, UnitRT37);
    EXPECT_EQ(reader.name, "Brána");
    EXPECT_TRUE(reader.btAddress.isEmpty());
    ASSERT_NE(reader.settingsAs<TCteckaRT37>(), nullptr);
    // An RT37 added by hand gets a settings object equal to a default-constructed TCteckaRT37.
    EXPECT_EQ(*reader.settingsAs<TCteckaRT37>(), TCteckaRT37{});

    const auto ardel = list.addByHand("21", "Dveře", 1, registry);
    ASSERT_TRUE(ardel);
    EXPECT_EQ(list[*ardel].type, UnitArdel2015);
    // An Ardel 2015 entry gets no settings object at all.
    EXPECT_FALSE(list[*ardel].settings);
    EXPECT_EQ(list[*ardel].config.DevID, 0); // never loaded: a write sends nothing
}

TEST(UnitList, RemoveMovesLaterUnitsUpWithTheirSettings) {
    const UnitTypeRegistry& registry = UnitTypeRegistry::instance();
    UnitList list;
    list.addByHand("1", "a", 5, registry);
    list.addByHand("2", "b", 5, registry);
    list.addByHand("3", "c", 5, registry);
    list[2].settingsAs<TCteckaRT37>()->TargetID = 33;
    // Raw pointers are kept so the test can show that remove moves the owned settings objects
    // instead of recreating them.
    const TypeSettings* second = list[1].settings.get();
    const TypeSettings* third = list[2].settings.get();

    EXPECT_TRUE(list.remove(0));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.lines(), QStringList({"2 b", "3 c"}));
    EXPECT_EQ(list[0].settings.get(), second);
    EXPECT_EQ(list[1].settings.get(), third);
    EXPECT_EQ(list[1].settingsAs<TCteckaRT37>()->TargetID, 33);
    // Only indices 0 and 1 remain, so removing index 2 fails.
    EXPECT_FALSE(list.remove(2));
}

// A non-empty Bluetooth address replaces the ID at the start of the line; an empty name still
// leaves the separating space ("3 ").
TEST(UnitList, LineShowsBluetoothAddressElseId) {
    struct Case {
        int id;
        const char* address;
        const char* name;
        const char* line;
    } cases[] = {
        {7, "", "Čtečka RT37", "7 Čtečka RT37"},
        {12, "00:1A:7D:DA:71:13", "Sklad", "00:1A:7D:DA:71:13 Sklad"},
        {3, "", "", "3 "},
    };
    for (const Case& c : cases) {
        TSeznamZarizeni u;
        u.id = c.id;
        u.btAddress = QString::fromUtf8(c.address);
        u.name = QString::fromUtf8(c.name);
        EXPECT_EQ(unitListLine(u), QString::fromUtf8(c.line));
    }
}

TEST(UnitList, DuplicateCheckIgnoresTheUnitItself) {
    UnitList list = listWithIds({4, 8});
    test::ScriptedInteraction ui;
    // checkDuplicate compares against every unit except the one at the given index, so index 0
    // keeping its own ID 4 is no duplicate and shows nothing.
    EXPECT_FALSE(list.checkDuplicate(0, 4, ui));
    EXPECT_FALSE(list.checkDuplicate(0, 5, ui));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(list.checkDuplicate(0, 8, ui));
    // Only a clash with another unit reports the message through the interaction.
    EXPECT_EQ(ui.messageTexts(), QStringList({"Zařízení s tímto číslem již existuje"}));

    EXPECT_TRUE(list.duplicateIds().empty());
    list.appendFoundUnit(8, UnitRT37);
    list.appendFoundUnit(4, UnitRT37);
    list.appendFoundUnit(4, UnitRT37);
    // IDs 4 and 8 appear three and two times; each repeated ID is listed once.
    EXPECT_EQ(list.duplicateIds(), (std::vector<int>{4, 8}));
}

TEST(UnitList, FoundUnitStartsWithFactoryCredentials) {
    UnitList list;
    // The returned reference points at the stored entry. The entry takes its type's name and
    // copies password and code table from FactorySettings::current().
    const TSeznamZarizeni& u = list.appendFoundUnit(61, UnitZL9);
    EXPECT_EQ(u.name, "ZL9");
    EXPECT_EQ(u.password, FactorySettings::current().password);
    EXPECT_EQ(u.codeTable, FactorySettings::current().codeTable);
    EXPECT_EQ(u.cardCapacity, 0);
    EXPECT_TRUE(u.btAddress.isEmpty());
    EXPECT_TRUE(u.cards.empty());
    EXPECT_TRUE(u.records.empty());
}

// Copy construction and copy assignment both clone the settings object: changes made through b
// leave a at the default sndOpen of 4, and the pointers always differ. A move keeps the value.
TEST(UnitRecord, CopyClonesSettings) {
    TSeznamZarizeni a;
    a.type = UnitRT37;
    a.settings = std::make_unique<TCteckaRT37>();
    TSeznamZarizeni b = a;
    b.settingsAs<TCteckaRT37>()->sndOpen = 99;
    EXPECT_EQ(a.settingsAs<TCteckaRT37>()->sndOpen, 4);
    EXPECT_NE(a.settings.get(), b.settings.get());

    a = b;
    EXPECT_EQ(a.settingsAs<TCteckaRT37>()->sndOpen, 99);
    EXPECT_NE(a.settings.get(), b.settings.get());

    TSeznamZarizeni c = std::move(b);
    EXPECT_EQ(c.settingsAs<TCteckaRT37>()->sndOpen, 99);
}

TEST(UnitRecord, CodeTableHelpers) {
    TSeznamZarizeni u;
    // A default record's code table is all zeros.
    EXPECT_TRUE(codeTableIsZero(u));
    CodeTable current{};
    current[255] = 1;
    copyCurrentCodeTable(current, u);
    EXPECT_FALSE(codeTableIsZero(u));
    EXPECT_EQ(u.codeTable, current);

    u.codeTable[0] = 0x42;
    // takeUnitCodeTable copies the unit's table into current, so current[0] becomes 0x42 while
    // current[255] keeps the 1 that was copied there earlier.
    takeUnitCodeTable(u, current);
    EXPECT_EQ(current[0], 0x42);
    EXPECT_EQ(current[255], 1);
}

} // namespace
} // namespace vesk
