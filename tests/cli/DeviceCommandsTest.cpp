#include "support/TestFiles.h"
#include "cli/Cli.h"
#include "cli/Options.h"
#include "cli/Session.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace vesk::cli {
namespace {

// veskctl against the demo installation in virtual time; each run starts from a fresh demo.
struct DemoRun {
    std::istringstream in;
    std::ostringstream out, err;
    VirtualClock clock;
    int code = -1;
    explicit DemoRun(const QStringList& args) {
        code = RunCli(QStringList{"--demo"} + args, Terminal{in, out, err, false, false}, clock);
    }
    QStringList lines() const {
        return QString::fromStdString(out.str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    std::string errors() const { return err.str(); }
};

using test::Words;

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

// What the demo's RT37 holds.
const QStringList kDemoRt37 = {"ID=14",      "TargetID=2",     "CasZakmitu=20", "Config1=7",   "AutoOpen=30",
                               "CasRele=10", "sndAutoOpen=17", "sndOpen=4",     "DefaultLED=2"};

TEST(DeviceCommands, FastSearchPrintsTheListAndSavesIt) {
    QTemporaryDir dir;
    const QString list = dir.filePath("demo.seznam");
    DemoRun run(Words("search --fast -o") << list);
    EXPECT_EQ(run.code, ExitOk) << run.errors();
    EXPECT_EQ(run.lines(), kHandledUnits);
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[Zarizeni 14]"));
    EXPECT_FALSE(text.contains("[Zarizeni 20]"));
}

TEST(DeviceCommands, SearchAndReadSaysWhatWasNotRead) {
    DemoRun run(Words("search --no-stop"));
    EXPECT_EQ(run.code, ExitFailed); // the types whose reading is not plugged in yet
    EXPECT_EQ(run.lines().size(), kHandledUnits.size());
    EXPECT_NE(run.errors().find("čtení tohoto typu zatím není k dispozici"), std::string::npos);
}

TEST(DeviceCommands, ReadTheListedUnitsByIdFromASavedList) {
    QTemporaryDir dir;
    const QString list = dir.filePath("demo.seznam");
    ASSERT_EQ(DemoRun(Words("search --fast -o") << list).code, ExitOk);
    DemoRun read(Words("read 14 --list") << list);
    EXPECT_EQ(read.code, ExitOk) << read.errors();
    EXPECT_EQ(read.lines(), QStringList{"14 Čtečka RT37: přečteno"});

    DemoRun notListed(Words("read 33 --list") << list);
    EXPECT_EQ(notListed.code, ExitUsage);
    EXPECT_NE(notListed.errors().find("Jednotka 33 není v seznamu"), std::string::npos);
}

TEST(DeviceCommands, Rt37ShowSetAndReadBack) {
    DemoRun show(Words("rt37 show 14"));
    EXPECT_EQ(show.code, ExitOk) << show.errors();
    EXPECT_EQ(show.lines(), kDemoRt37);

    DemoRun set(Words("rt37 set 14 TargetID=3 CasRele=25 DefaultLED=0x1F"));
    EXPECT_EQ(set.code, ExitOk) << set.errors();
    QStringList expected = kDemoRt37;
    expected[1] = "TargetID=3";
    expected[5] = "CasRele=25";
    expected[8] = "DefaultLED=31";
    EXPECT_EQ(set.lines(), expected);
}

TEST(DeviceCommands, Rt37IdChangeMovesTheUnitInTheSavedList) {
    QTemporaryDir dir;
    const QString list = dir.filePath("after.seznam");
    DemoRun set(Words("rt37 set 14 ID=15 -o") << list);
    EXPECT_EQ(set.code, ExitOk) << set.errors();
    EXPECT_EQ(set.lines().first(), QStringLiteral("ID=15"));
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[Zarizeni 15]"));
    EXPECT_FALSE(text.contains("[Zarizeni 14]"));

    // The ZL9 answers at 12; the RT37 stays where it is.
    DemoRun taken(Words("rt37 set 14 ID=12"));
    EXPECT_EQ(taken.code, ExitFailed);
    EXPECT_NE(taken.errors().find("Zařízení s číslem 12 existuje v systému"), std::string::npos)
        << taken.errors();
}

TEST(DeviceCommands, Rt37RefusesBadFieldsBeforeTouchingTheBus) {
    const char* cases[] = {"rt37 set 14 ID=255",  "rt37 set 14 CasZakmitu=0",
                           "rt37 set 14 Barva=1", "rt37 set 14 TargetID=x",
                           "rt37 show",           "rt37 frob 14"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        DemoRun run(Words(c));
        EXPECT_EQ(run.code, ExitUsage);
        EXPECT_TRUE(run.lines().isEmpty());
    }
    DemoRun badId(Words("rt37 set 14 ID=255"));
    EXPECT_NE(badId.errors().find("Chybně zadané ID (1-254)"), std::string::npos);
}

TEST(DeviceCommands, WriteNeedsAListAndWritesTheNamedUnits) {
    EXPECT_EQ(DemoRun(Words("write")).code, ExitUsage);
    QTemporaryDir dir;
    const QString list = dir.filePath("demo.seznam");
    ASSERT_EQ(DemoRun(Words("search --fast -o") << list).code, ExitOk);
    DemoRun write(Words("write 14 5 --no-stop --list") << list);
    EXPECT_EQ(write.code, ExitFailed);
    EXPECT_EQ(write.lines(), (QStringList{"14 Čtečka RT37: zapsáno", "5 Rozhraní čtečky: nezapsáno"}));
}

TEST(DeviceCommands, PasswordProtectedReaderPromptsOnlyOnATerminal) {
    // Without a terminal the refused password is not asked again: no login.
    DemoRun run(Words("login 12 --password spatne"));
    EXPECT_EQ(run.code, ExitFailed);
    EXPECT_EQ(run.lines(), QStringList{"Přístup - žádný"});
    EXPECT_NE(run.errors().find("Chyba při inicializaci konfiguračního režimu"), std::string::npos);
}

TEST(DeviceCommands, LoginPrintsTheAccessLevel) {
    DemoRun controller(Words("login 1"));
    EXPECT_EQ(controller.code, ExitOk) << controller.errors();
    EXPECT_EQ(controller.lines(), QStringList{"Přístup - úplný"});

    DemoRun reader(Words("login 10 --password kancl2024"));
    EXPECT_EQ(reader.code, ExitOk) << reader.errors();
    EXPECT_NE(reader.lines().value(0), QStringLiteral("Přístup - žádný"));
}

TEST(DeviceCommands, EndConfigFindsTheUnitsAndResetsTheLevel) {
    DemoRun run(Words("end-config"));
    EXPECT_EQ(run.code, ExitOk) << run.errors();
    EXPECT_EQ(run.lines(), QStringList{"Přístup - žádný"});
}

TEST(DeviceCommands, OptionsOfTheDeviceActions) {
    Options o;
    QString error;
    ASSERT_TRUE(
        ParseOptions(Words("login 5 --level 3 --password x --code-table t.CodeTable --list a.seznam -o "
                           "b.seznam --cards --auto-end --no-stop"),
                     o, error))
        << error.toStdString();
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.password, QStringLiteral("x"));
    EXPECT_EQ(o.codeTablePath, QStringLiteral("t.CodeTable"));
    EXPECT_EQ(o.listPath, QStringLiteral("a.seznam"));
    EXPECT_EQ(o.outputPath, QStringLiteral("b.seznam"));
    EXPECT_TRUE(o.partsGiven && o.cards && !o.config && !o.records);
    EXPECT_TRUE(o.autoEnd && o.noStop);
    EXPECT_EQ(o.arguments, QStringList{"5"});

    for (const char* bad : {"search --fast --step", "login 5 --level 200", "search -o", "read --list="}) {
        SCOPED_TRACE(bad);
        Options b;
        EXPECT_FALSE(ParseOptions(Words(bad), b, error));
    }
}

} // namespace
} // namespace vesk::cli
