/*
 * Tests the RT37 operations used by the window and by batch list actions. It checks the ID range,
 * the window's selection and type check, and that registering unit types twice still leaves the
 * RT37 entry with its read and write callbacks. The fixture attaches a scripted unit to the shell
 * peer, so real frames are exchanged. By wrapping the peer's message handler, tests drop chosen
 * frames to drive the failure paths of reading and writing.
 */
#include "support/ShellPeer.h"

#include "program/UnitTypeList.h"
#include "shell/ShellOperations.h"
#include "unitlist/UnitTypeRegistry.h"
#include "units/rt37/Rt37Operations.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Bytes;
using test::Msg;

TEST(Rt37Checks, IdRangeLeavesOutThePcsAddress) {
    // Only 1 to 254 pass; 0, 255 and negative IDs are refused.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {254, true}, {255, false}, {-1, false}};
    for (const auto& [id, valid] : cases)
        EXPECT_EQ(Rt37IdValid(id), valid) << id;
    EXPECT_EQ(Rt37BadIdText(), QStringLiteral("Chybně zadané ID (1-254)"));
}

TEST(Rt37Checks, UnitChecksOfTheWindow) {
    UnitList units;
    units.appendFoundUnit(3, UnitRfidReader);
    units.appendFoundUnit(14, UnitRT37);
    const QString lost = QStringLiteral("Došlo k neočekávané chybě:MainListBox ztratil vybranou položku");
    const QString wrong = QStringLiteral("Došlo k neočekávané chybě:Ztráta pointeru nebo neplatný typ");
    // No selection, or an index past the end, gives the lost-selection text; an entry of another
    // type, or an RT37 without settings, gives the wrong-type text; nullopt means the unit may be
    // used.
    EXPECT_EQ(Rt37UnitCheck(units, std::nullopt), lost);
    EXPECT_EQ(Rt37UnitCheck(units, 5), lost);
    EXPECT_EQ(Rt37UnitCheck(units, 0), wrong);
    EXPECT_EQ(Rt37UnitCheck(units, 1), wrong); // listed but never given its record
    units[1].settings = std::make_unique<TCteckaRT37>();
    EXPECT_EQ(Rt37UnitCheck(units, 1), std::nullopt);
}

TEST(Rt37Checks, RegistryCarriesTheReadAndWrite) {
    UnitTypeRegistry registry;
    // A second registration on the same registry must not break the lookup below.
    RegisterUnitTypes(registry);
    RegisterUnitTypes(registry);
    const UnitTypeEntry* entry = registry.find(UnitRT37);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->readUnit);
    EXPECT_TRUE(entry->writeUnit);
}

// The unit answers at ID 14 and is listed as an RT37 with no settings yet. The progress window is
// shown up front so tests can tell whether an operation hides it.
struct Rt37Device : test::ShellFixture {
    test::ScriptedUnit unit;
    void SetUp() override {
        ShellFixture::SetUp();
        unit.id = 14;
        // Nine bytes in image order: the unit's own ID first, then the record fields, so TargetID
        // reads as 9 and DefaultLED as 6.
        unit.eeprom = {14, 9, 40, 3, 0, 12, 17, 4, 6};
        attach(unit);
        ctx.units.appendFoundUnit(14, UnitRT37);
        ui.progress().show();
    }
};

TEST_F(Rt37Device, ListReadDecodesAndRenames) {
    ctx.units[0].name = QStringLiteral("Sklad");
    EXPECT_TRUE(ReadRt37IntoList(ctx, ctx.units, 0));
    const auto* r = ctx.units[0].settingsAs<TCteckaRT37>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->TargetID, 9);
    EXPECT_EQ(r->DefaultLED, 6);
    // A successful list read also resets the entry's name to the type name, replacing "Sklad".
    EXPECT_EQ(ctx.units[0].name, QStringLiteral("Čtečka RT37"));
}

TEST_F(Rt37Device, FailedListReadKeepsTheRecordTheUnitHad) {
    TCteckaRT37 mine;
    mine.TargetID = 99;
    ctx.units[0].settings = std::make_unique<TCteckaRT37>(mine);
    // Eight bytes come, the ninth never does.
    int reads = 0;
    // The wrapper keeps the original handler and forwards everything except second and later
    // frames whose byte 5 is 4.
    peer->onMessage = [&, inner = peer->onMessage](const Bytes& m) {
        if (m[5] == 4 && ++reads > 1)
            return;
        inner(m);
    };
    EXPECT_FALSE(ReadRt37IntoList(ctx, ctx.units, 0));
    // A failed read keeps the record the unit already had and shows the EEPROM read error.
    EXPECT_EQ(*ctx.units[0].settingsAs<TCteckaRT37>(), mine);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Chyba při načítání dat z EEPROM")});

    // A unit without a record gets one with the defaults.
    ctx.units[0].settings.reset();
    // The dropping wrapper is still installed, so this read fails as well.
    EXPECT_FALSE(ReadRt37IntoList(ctx, ctx.units, 0));
    ASSERT_NE(ctx.units[0].settingsAs<TCteckaRT37>(), nullptr);
    EXPECT_EQ(*ctx.units[0].settingsAs<TCteckaRT37>(), TCteckaRT37{});
}

TEST_F(Rt37Device, WindowWriteGoesToTheOldIdAndRestartsTheNewOne) {
    TCteckaRT37 r;
    r.sndOpen = 2;
    ctx.units[0].settings = std::make_unique<TCteckaRT37>(r);
    ctx.units[0].id = 20;
    // The list already holds the new ID 20 while the device still answers at 14, which is passed
    // as the ID to address.
    EXPECT_TRUE(WriteRt37(ctx, 0, 14));
    const auto writes = sentWithCommand(1, 3);
    ASSERT_EQ(writes.size(), 2u);
    // The first write frame goes to 14 and its payload starts with the new ID 20 and then the
    // record's bytes.
    EXPECT_EQ(writes[0], Msg({1, 14, 255, 18, 0, 3, 0, 0, 8, 20, 7, 50, 0, 0, 0, 17, 2, 0}));
    EXPECT_EQ(writes[1][1], 20); // the second block already goes to the new ID
    // The last frame sent is addressed to the new ID 20.
    EXPECT_EQ(sent().back(), Msg({1, 20, 255, 7, 0, 11, 0}));
    // The device's EEPROM ends up holding the encoded record with the new ID, including sndOpen 2.
    EXPECT_EQ(unit.eeprom, (Bytes{20, 7, 50, 0, 0, 0, 17, 2, 0}));
    // A write started from the window hides the progress window when it is done.
    EXPECT_FALSE(ui.progress_.shown());
}

TEST_F(Rt37Device, WindowWriteReportsTheConfirmedCount) {
    ctx.units[0].settings = std::make_unique<TCteckaRT37>();
    int writes = 0;
    // Only the first write frame reaches the unit and is answered; the second and later are
    // dropped.
    peer->onMessage = [&, inner = peer->onMessage](const Bytes& m) {
        if (m[5] == 3 && ++writes > 1)
            return;
        inner(m);
    };
    EXPECT_FALSE(WriteRt37(ctx, 0, 14));
    // The unit got the second block but never said so: what it holds is not known.
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Chyba při zápisu do EEPROM na adrese 8\r\nZápis "
                                                            "nebyl potvrzen, není jisté, zda jednotka data "
                                                            "přijala.")});
}

TEST_F(Rt37Device, WriteFromTheListKeepsTheBatchProgress) {
    ctx.units[0].settings = std::make_unique<TCteckaRT37>();
    ui.progress().setSecondVisible(true);
    // A write from the list leaves the batch's progress window and its second bar as they were.
    EXPECT_TRUE(WriteRt37FromList(ctx, ctx.units, 0));
    EXPECT_TRUE(ui.progress_.shown());
    EXPECT_TRUE(ui.progress_.secondVisible());

    // A silent unit (more lost answers than a query is repeated): not written, and the batch goes
    // on with its progress window.
    unit.dropAnswers = 100;
    EXPECT_FALSE(WriteRt37FromList(ctx, ctx.units, 0));
    EXPECT_TRUE(ui.progress_.shown());
    EXPECT_EQ(ui.messageTexts().last(), QStringLiteral("Zařízení s číslem 14 neodpovídá"));

    // A unit never read has no record to write.
    ctx.units[0].settings.reset();
    // Without settings the list write fails before any frame with the wrong-type text.
    EXPECT_FALSE(WriteRt37FromList(ctx, ctx.units, 0));
    EXPECT_EQ(ui.messageTexts().last(),
              QStringLiteral("Došlo k neočekávané chybě:Ztráta pointeru nebo neplatný typ"));
}

} // namespace
} // namespace vesk
