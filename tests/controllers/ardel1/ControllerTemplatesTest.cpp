/*
 * Copies unit 0's settings and then its cards as a template over a list of four units of three
 * types. Only the other UnitArdelV1 unit takes them and keeps its own DevID; the units of other
 * types are counted as skipped and left as they were. RegisterUnitTypes is called first so that
 * the unit types are known.
 */
#include "controllers/ControllerTemplates.h"
#include "link/UnitTypes.h"
#include "program/UnitTypeList.h"
#include "unitlist/UnitList.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ControllerTemplates, OnlyUnitsOfTheSameControllerVersionTakeIt) {
    RegisterUnitTypes();
    UnitList units;
    units.appendFoundUnit(2, UnitArdelV1);
    units.appendFoundUnit(3, UnitArdelV1);
    units.appendFoundUnit(4, UnitArdel2015);
    units.appendFoundUnit(14, UnitRT37);
    units[0].config.DevID = 2;
    units[0].config.CasZamku = 77;
    units[0].cards.resize(3);
    units[1].config.DevID = 3;
    units[2].config.CasZamku = 5;

    // Copied 1 is unit 1; skipped 2 are the Ardel2015 and RT37 units.
    const TemplateCopy settings = CopySettingsTemplate(units, 0);
    EXPECT_EQ(settings.copied, 1);
    EXPECT_EQ(settings.skipped, 2);
    EXPECT_EQ(units[1].config.CasZamku, 77);
    EXPECT_EQ(units[1].config.DevID, 3); // keeps its own
    // Unit 2's own lock time of 5 shows it was not overwritten.
    EXPECT_EQ(units[2].config.CasZamku, 5);

    // Unit 1 takes unit 0's three cards, while unit 2 keeps its empty list.
    const TemplateCopy cards = CopyCardsTemplate(units, 0);
    EXPECT_EQ(cards.copied, 1);
    EXPECT_EQ(units[1].cards.size(), 3u);
    EXPECT_TRUE(units[2].cards.empty());
}

} // namespace
} // namespace vesk
