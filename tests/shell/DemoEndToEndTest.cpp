#include "controllers/ControllerAccess.h"
#include "link/UnitTypes.h"
#include "readers/pn512/CteckaPN512.h"
#include "readers/readerinterface/RozhraniCtecky.h"
#include "session/BlockTransfer.h"
#include "session/Login.h"
#include "session/PrepareUnit.h"
#include "session/UnitIdChange.h"
#include "shell/ShellOperations.h"
#include "sim/Installation.h"
#include "support/DemoConfiguratorFixture.h"
#include "support/QtPrint.h"
#include "units/rt37/Rt37Operations.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

struct Demo : test::DemoConfiguratorTest {
    void search() { ASSERT_TRUE(FastSearch(ctx, 1, 255)); }
};

// A unit that was written restarts and is deaf meanwhile.
constexpr int kRestartMs = 500;

// What the demo's RT37 holds: notify unit 2, 20 ms bounce, both inputs, auto-open A, 3 s
// auto-open, 1 s relay, sounds 17 and 4, blue LED.
TCteckaRT37 demoRt37() {
    TCteckaRT37 r;
    r.TargetID = 2;
    r.CasZakmitu = 20;
    r.Config1 = Rt37AIsInput | Rt37BIsInput | Rt37AutoOpenA;
    r.AutoOpen = 30;
    r.CasRele = 10;
    r.sndAutoOpen = 17;
    r.sndOpen = 4;
    r.DefaultLED = 2;
    return r;
}

const QStringList kHandledUnits = {
    "1 Přístupový systém v.2",
    "2 Přístupový systém",
    "5 Rozhraní čtečky",
    "7 Čtečka PN512",
    "9 Čtečka Bluetooth",
    "10 Čtečka RFID",
    "12 ZL9",
    "14 Čtečka RT37",
};

TEST_F(Demo, FastSearchListsExactlyTheHandledUnits) {
    search();
    EXPECT_EQ(ctx.units.lines(), kHandledUnits); // the relay unit at 20 is not one of them
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('\n').toStdString();
}

TEST_F(Demo, StepSearchFindsTheSameUnitsAndReadsTheRt37) {
    ctx.options.cards = ctx.options.config = false; // nothing a controller would need beyond its name
    StepSearchAndRead(ctx);
    // Reading renames the units with the names they give.
    ASSERT_EQ(ctx.units.size(), 8u);
    const auto& rt37 = ctx.units[indexOf(14)];
    EXPECT_EQ(rt37.name, QStringLiteral("Čtečka RT37"));
    ASSERT_NE(rt37.settingsAs<TCteckaRT37>(), nullptr);
    EXPECT_EQ(*rt37.settingsAs<TCteckaRT37>(), demoRt37());
    EXPECT_EQ(ctx.units[indexOf(1)].name, QStringLiteral("Hlavni vstup"));
}

TEST_F(Demo, RereadWithoutSearchingKeepsTheListAndItsOrder) {
    ctx.options.search = false;
    ctx.options.cards = ctx.options.config = false;
    ctx.units.appendFoundUnit(14, UnitRT37);
    ctx.units.appendFoundUnit(2, UnitArdelV1);
    ctx.units.appendFoundUnit(1, UnitArdel2015);
    ctx.units.appendFoundUnit(40, UnitArdel2015); // not on the bus
    const bool done = StepSearchAndRead(ctx);
    EXPECT_EQ(ctx.units.lines(),
              (QStringList{"14 Čtečka RT37", "2 Sklad", "1 Hlavni vstup", "40 Přístupový systém v.2"}));
    EXPECT_FALSE(done); // the one that is missing was not read
    EXPECT_FALSE(ui.progress_.shown());
}

TEST_F(Demo, SearchAndReadTellsWhatWasNotRead) {
    EXPECT_FALSE(FastSearchAndRead(ctx)); // the types whose reading is not plugged in are not read
    ASSERT_EQ(ctx.units.size(), 8u);
    EXPECT_NE(ctx.units[indexOf(14)].settingsAs<TCteckaRT37>(), nullptr);
    const auto* readerInterface = ctx.units[indexOf(5)].settingsAs<TRozhraniCtecky>();
    ASSERT_NE(readerInterface, nullptr);
    EXPECT_EQ(readerInterface->Popis, QStringLiteral("Rozhrani ctecky"));
    EXPECT_FALSE(ui.messageTexts().join('|').contains(QStringLiteral("Zařízení 5 ")));
    EXPECT_FALSE(ui.messageTexts().join('|').contains(QStringLiteral("Zařízení 7 ")));
    const auto* pn512 = ctx.units[indexOf(7)].settingsAs<TCteckaPN512>();
    ASSERT_NE(pn512, nullptr);
    EXPECT_EQ(pn512->Popis, QStringLiteral("Ctecka vestibul"));
}

TEST_F(Demo, Rt37ReadChangeWriteReadBack) {
    search();
    const size_t i = indexOf(14);
    TCteckaRT37 record;
    ASSERT_TRUE(ReadRt37(ctx, i, record));
    EXPECT_EQ(record, demoRt37());

    record.TargetID = 3;
    record.CasZakmitu = 120;
    record.Config1 = Rt37AIsInput | Rt37GlobalCard;
    record.AutoOpen = 255;
    record.CasRele = 15;
    record.sndOpen = 9;
    record.DefaultLED = 0x1F;
    ctx.units[i].settings = std::make_unique<TCteckaRT37>(record);
    ASSERT_TRUE(WriteRt37(ctx, i, 14));
    EXPECT_EQ(simUnit(14).eeprom(), (sim::Bytes{14, 3, 120, 17, 255, 15, 17, 9, 0x1F}));
    clock.sleepMs(kRestartMs);

    TCteckaRT37 back;
    ASSERT_TRUE(ReadRt37(ctx, i, back));
    EXPECT_EQ(back, record);
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('\n').toStdString();
    EXPECT_FALSE(ui.progress_.shown());
}

TEST_F(Demo, Rt37IdChangeMovesTheUnitAndTheList) {
    search();
    const size_t i = indexOf(14);
    ctx.units[i].settings = std::make_unique<TCteckaRT37>();

    // The ZL9 answers at 12: nothing is written and the record keeps the ID the unit answers at.
    ctx.units[i].id = 12;
    EXPECT_FALSE(WriteRt37(ctx, i, 14));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Zařízení s číslem 12 existuje v systému")});
    EXPECT_EQ(ctx.units[i].id, 14);
    EXPECT_EQ(ctx.bus.QueryUnitType(12), UnitZL9);
    EXPECT_EQ(simUnit(14).type(), UnitRT37);

    ui.messages.clear();
    ctx.units[i].id = 15;
    ASSERT_TRUE(WriteRt37(ctx, i, 14));
    clock.sleepMs(kRestartMs);
    EXPECT_EQ(ctx.bus.QueryUnitType(15), UnitRT37);
    EXPECT_EQ(ctx.bus.QueryUnitType(14), BusNoAnswer);
    EXPECT_EQ(ctx.units.lines().last(), QStringLiteral("15 Čtečka RT37"));
    TCteckaRT37 back;
    EXPECT_TRUE(ReadRt37(ctx, i, back));
}

TEST_F(Demo, ControllerIdChangeMovesTheUnitAndTheRecord) {
    search();
    const size_t i = indexOf(2);
    EXPECT_FALSE(ChangeArdelId(ctx, i, 14)); // taken
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("ID již v seznamu existuje")});
    ASSERT_TRUE(ChangeArdelId(ctx, i, 30));
    EXPECT_EQ(ctx.units[i].id, 30);
    EXPECT_EQ(ctx.bus.QueryUnitType(30), UnitArdelV1);
    EXPECT_EQ(ctx.bus.QueryUnitType(2), BusNoAnswer);
    EXPECT_EQ(ui.messageTexts().last(), QStringLiteral("Nové ID zařízení úspěšně změněno"));
}

TEST_F(Demo, ReaderIdChangeByJumper) {
    search();
    const size_t i = indexOf(10); // the RFID reader has its jumper set
    ui.answers = {Answer::Yes};
    const QStringList before = ctx.units.lines();
    ASSERT_TRUE(ChangeIdByJumper(ctx, i, 11, UnitRfidReader));
    EXPECT_EQ(ctx.bus.QueryUnitType(11), UnitRfidReader);
    // The entry moves with the unit; no second one appears.
    EXPECT_EQ(ctx.units.lines().size(), before.size());
    EXPECT_EQ(ctx.units.lines()[static_cast<qsizetype>(i)], QStringLiteral("11 Čtečka RFID"));
    EXPECT_EQ(ui.questions,
              QStringList{QStringLiteral("Nové ID úspěšně zavedeno\r\nChcete ho přidat do seznamu?")});

    // Another one answering at the new ID, and one without its jumper.
    EXPECT_FALSE(ChangeIdByJumper(ctx, indexOf(12), 1, UnitZL9));
    EXPECT_EQ(ui.messageTexts().last(), QStringLiteral("Zařízení s tímto číslem již existuje na seznamu"));
    EXPECT_FALSE(ChangeIdByJumper(ctx, indexOf(12), 20, UnitZL9));
    EXPECT_EQ(ui.messageTexts().last(), QStringLiteral("Zařízení s číslem 20 existuje v systému"));
    EXPECT_FALSE(ChangeIdByJumper(ctx, indexOf(12), 40, UnitZL9));
    EXPECT_EQ(ui.messageTexts().last(), QStringLiteral("Žádné zařízení nepotvrdilo změnu ID"));
    EXPECT_FALSE(ChangeIdByJumper(ctx, indexOf(12), 255, UnitZL9));
    EXPECT_EQ(ui.messageTexts().last(), QStringLiteral("Nové ID smí být v rozsahu 0-254!"));
}

TEST_F(Demo, PasswordProtectedUnitPromptsAndLogsIn) {
    search();
    simUnit(12).setPassword("alarm99");
    ui.passwords.push_back(PasswordReply{QStringLiteral("spatne"), std::nullopt});
    ui.passwords.push_back(PasswordReply{QStringLiteral("alarm99"), std::nullopt});
    QString password = ctx.units[indexOf(12)].password;
    ASSERT_TRUE(PrepareUnit(ctx, 12, UnitZL9, password));
    EXPECT_EQ(password, QStringLiteral("alarm99"));
    EXPECT_EQ(ctx.currentPassword, QStringLiteral("alarm99"));
    EXPECT_EQ(ui.passwordRequests.size(), 2u);
    EXPECT_TRUE(simUnit(12).inConfigMode());
    EXPECT_TRUE(simUnit(12).loggedIn());
}

TEST_F(Demo, DroppedAndCorruptedAnswersAreRetried) {
    search();
    const size_t i = indexOf(14);
    const std::vector<size_t> which{i};
    // Each fault strikes the first answers of the read: the name (asked once, and missing it
    // costs nothing), then configuration mode and the EEPROM blocks, which are asked again.
    const char* faults[] = {"drop-answer:unit=14,count=3", "corrupt-check:unit=14,count=4",
                            "late-answer:unit=14,count=3,ms=260", "busy:unit=14,ms=150,after=180"};
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        ctx.units[i].settings.reset();
        ASSERT_TRUE(installation().inject(QString::fromLatin1(fault)));
        const auto outcomes = ReadUnits(ctx, true, which);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_TRUE(outcomes[0].done);
        ASSERT_NE(ctx.units[i].settingsAs<TCteckaRT37>(), nullptr);
        EXPECT_EQ(*ctx.units[i].settingsAs<TCteckaRT37>(), demoRt37());
        EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('\n').toStdString();
    }
    // A write whose confirmations get lost is repeated until the unit holds it whole.
    ASSERT_EQ(ctx.bus.EnterConfig(14), BusOk);
    ASSERT_TRUE(installation().inject(QStringLiteral("drop-answer:unit=14,count=2")));
    ASSERT_TRUE(installation().inject(QStringLiteral("corrupt-check:unit=14,count=2")));
    const sim::Bytes image{14, 1, 2, 3, 4, 5, 6, 7, 8};
    ui.progress_.show();
    EXPECT_EQ(WriteEepromBlocks(ctx.bus, 14, 0, image, 8), 9);
    EXPECT_EQ(simUnit(14).eeprom(), image);
}

// Queries change nothing in a unit, so one whose answer got lost is asked again: the type query
// of the RT37's preparation, the version and the clock of a controller.
TEST_F(Demo, LostQueryAnswersAreAskedAgain) {
    search();
    const size_t i = indexOf(14);
    ASSERT_TRUE(installation().inject(QStringLiteral("drop-answer:unit=14,count=1")));
    TCteckaRT37 read;
    EXPECT_TRUE(ReadRt37(ctx, i, read));
    EXPECT_EQ(read, demoRt37());

    ASSERT_TRUE(installation().inject(QStringLiteral("drop-answer:unit=1,count=1")));
    EXPECT_EQ(ctx.bus.QueryVersion(1).result, BusOk);
    ASSERT_TRUE(installation().inject(QStringLiteral("drop-answer:unit=1,count=1")));
    EXPECT_NE(ctx.bus.ReadUnitClock(1).year, 0);
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('\n').toStdString();
}

// The configurator may still be busy on the bus after a unit's fault and let a reset go
// unanswered; it is asked again before it is blamed.
TEST_F(Demo, UnansweredResetIsRepeatedBeforeTheAdapterIsBlamed) {
    search();
    const size_t i = indexOf(14);
    ASSERT_TRUE(installation().inject(QStringLiteral("silent-reset:count=2")));
    TCteckaRT37 read;
    EXPECT_TRUE(ReadRt37(ctx, i, read));
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('\n').toStdString();

    ASSERT_TRUE(installation().inject(QStringLiteral("silent-reset:count=all")));
    EXPECT_FALSE(ReadRt37(ctx, i, read));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("USB konfigurátor neodpovídá, zkuste to znovu")});
}

TEST_F(Demo, SilentUnitIsReportedNotDone) {
    search();
    const size_t i = indexOf(14);
    ctx.units[i].settings = std::make_unique<TCteckaRT37>();
    ASSERT_TRUE(installation().inject(QStringLiteral("silent:unit=14")));

    const std::vector<size_t> which{i};
    const auto read = ReadUnits(ctx, true, which);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(read[0].done);
    EXPECT_TRUE(ui.messageTexts().contains(QStringLiteral("Chyba při načítání dat z EEPROM")));

    ui.messages.clear();
    ctx.options.stopOnError = false;
    const auto written = WriteUnits(ctx, which);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_FALSE(written[0].done);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Zařízení s číslem 14 neodpovídá")});
}

TEST_F(Demo, WriteAllWritesTheBuiltTypes) {
    search();
    const size_t rt37 = indexOf(14);
    TCteckaRT37 record;
    record.TargetID = 1;
    ctx.units[rt37].settings = std::make_unique<TCteckaRT37>(record);
    auto readerInterface = std::make_unique<TRozhraniCtecky>();
    readerInterface->TargetID = 3;
    ctx.units[indexOf(5)].settings = std::move(readerInterface);
    ctx.options.stopOnError = false;
    ctx.options.cards = false;
    const std::vector<size_t> which{indexOf(5), rt37, indexOf(2)};
    const auto outcomes = WriteUnits(ctx, which);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].done);
    EXPECT_TRUE(outcomes[1].done);
    EXPECT_TRUE(outcomes[2].done) << ui.messageTexts().join('\n').toStdString();
    EXPECT_EQ(simUnit(5).eeprom()[1], 3);
    EXPECT_EQ(simUnit(14).eeprom()[1], 1);
    // The controller's settings were never read: nothing of them is sent, and the user is told.
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("Zařízení 2: Nic nebylo zapsáno: konfigurace nebyla načtena ani potvrzena.")});
}

TEST_F(Demo, StopDuringAFlashReadKeepsTheBlocksRead) {
    search();
    QString password = QStringLiteral("tamprel");
    ASSERT_TRUE(EnterConfigWithPrompt(ctx, 7, password)); // the PN512 reader has the factory password
    std::array<uint8_t, 256> out{};
    ui.progress_.show();
    ui.progress_.stopAfterPositions(ui.progress_.positionsSet + 3);
    EXPECT_FALSE(ReadFlashBlocks(ctx.bus, 255, 7, out, 32, 0));
    const sim::Bytes& flash = simUnit(7).flash();
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 96, flash.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + 96, out.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(Demo, EndConfigurationOfTheListedUnits) {
    search();
    QString password = QStringLiteral("tamprel");
    ASSERT_TRUE(EnterConfigWithPrompt(ctx, 9, password));
    EXPECT_TRUE(simUnit(9).inConfigMode());
    ctx.setAccessLevel(5);
    EndConfigAllUnits(ctx);
    EXPECT_FALSE(simUnit(9).inConfigMode());
    EXPECT_EQ(ctx.accessLevel(), 0);
    EXPECT_TRUE(ui.questions.isEmpty()) << ui.questions.join('\n').toStdString();
}

} // namespace
} // namespace vesk

namespace vesk {
namespace {

// The demo's version 1 controller on its own USB port.
struct DemoV1Port : Demo {
    void SetUp() override {
        Demo::SetUp();
        const int index =
            static_cast<int>(ctx.devices.items().indexOf(QStringLiteral("Pristupovy system v.1")));
        ASSERT_GE(index, 0);
        ctx.devices.DeviceSelectChange(index);
        ASSERT_EQ(ctx.link.adapterKind(), AdapterArdelV1Usb);
        ui.messages.clear();
    }
};

TEST_F(DemoV1Port, SearchListsTheOneController) {
    ctx.options.config = false;
    ctx.units.appendFoundUnit(7, UnitRT37);
    const bool done = StepSearchAndRead(ctx);
    EXPECT_EQ(ctx.units.lines(), QStringList{"1 Přístupový systém"});
    EXPECT_EQ(ctx.units[0].type, UnitArdelV1);
    EXPECT_GT(ctx.units[0].cardCapacity, 0);
    EXPECT_TRUE(done);
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('\n').toStdString();

    // With the configuration asked for, the record gets the controller's settings.
    ctx.options.config = true;
    EXPECT_TRUE(StepSearchAndRead(ctx)) << ui.messageTexts().join('\n').toStdString();
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('\n').toStdString();
    EXPECT_EQ(ctx.units[0].config.DevID, ctx.units[0].id);
    EXPECT_EQ(ctx.units[0].config.CasZamku, 30);
}

TEST_F(DemoV1Port, EndOfConfigurationAndSuperModeOverThePort) {
    ctx.units.appendFoundUnit(1, UnitArdelV1);
    ctx.setAccessLevel(5);
    EXPECT_TRUE(EndConfigAllUnits(ctx));
    EXPECT_EQ(ctx.accessLevel(), 0);
    ctx.setAccessLevel(3);
    EXPECT_FALSE(EnterSuperMode(ctx, 0)); // no key file here
    EXPECT_EQ(ctx.accessLevel(), 3);
    // The controller login speaks bus messages: not over this port.
    EXPECT_FALSE(GetRights(ctx, 0, 5));
    EXPECT_EQ(ui.messageTexts(),
              QStringList{
                  QStringLiteral("Vybraný hardware není konfigurátor Vesk.\r\nVyberte konfigurátor Vesk.")});
}

} // namespace
} // namespace vesk
