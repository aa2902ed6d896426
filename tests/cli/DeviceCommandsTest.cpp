/*
 * Checks the device commands of veskctl against the --demo installation through DemoRun, which
 * gives the exit code, err and the non-empty output lines of one run. The tests go from search,
 * which prints the units and can save them as a list file, through read and write of units named
 * in that list, to the show, set and test subcommands of single unit types, then login and
 * end-config, and last ParseOptions on its own. Two tests take sim::demoInstallation() before
 * running, to plant faults in it or to inspect it afterwards. They rely on the run acting on that
 * same installation.
 */
#include "cli/Cli.h"
#include "cli/DemoRun.h"
#include "cli/Options.h"
#include "cli/Session.h"
#include "sim/Demo.h"
#include "sim/Installation.h"
#include "sim/ReaderInterfaceFirmware.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace vesk::cli {
namespace {

using test::DemoRun;

using test::Words;

// The lines a fast search of the demo prints, in this order. search --no-stop must print as many
// lines.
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
    // The saved list holds one section per unit, named by its ID. Unit 14 must be there and unit
    // 20 must not.
    EXPECT_TRUE(text.contains("[Zarizeni 14]"));
    EXPECT_FALSE(text.contains("[Zarizeni 20]"));
}

TEST(DeviceCommands, SearchAndReadSaysWhatWasNotRead) {
    DemoRun run(Words("search --no-stop"));
    EXPECT_EQ(run.code, ExitFailed); // the types whose reading is not plugged in yet
    // The run fails, yet every unit is still listed, because --no-stop goes on past the units it
    // cannot read.
    EXPECT_EQ(run.lines().size(), kHandledUnits.size());
    EXPECT_NE(run.errors().find("čtení tohoto typu zatím není k dispozici"), std::string::npos);
}

TEST(DeviceCommands, ReadTheListedUnitsByIdFromASavedList) {
    QTemporaryDir dir;
    const QString list = dir.filePath("demo.seznam");
    ASSERT_EQ(DemoRun(Words("search --fast -o") << list).code, ExitOk);
    // With --list, read takes only the named unit from the saved file and prints one result line
    // for it.
    DemoRun read(Words("read 14 --list") << list);
    EXPECT_EQ(read.code, ExitOk) << read.errors();
    EXPECT_EQ(read.lines(), QStringList{"14 Čtečka RT37: přečteno"});

    DemoRun notListed(Words("read 33 --list") << list);
    // An ID that is not in the list is a usage error, not a failure on the bus.
    EXPECT_EQ(notListed.code, ExitUsage);
    EXPECT_NE(notListed.errors().find("Jednotka 33 není v seznamu"), std::string::npos);
}

TEST(DeviceCommands, Rt37ShowSetAndReadBack) {
    DemoRun show(Words("rt37 show 14"));
    EXPECT_EQ(show.code, ExitOk) << show.errors();
    EXPECT_EQ(show.lines(), kDemoRt37);

    // DefaultLED is accepted in hex and printed back in decimal: 0x1F becomes 31. set prints the
    // unit's fields after the write.
    DemoRun set(Words("rt37 set 14 TargetID=3 CasRele=25 DefaultLED=0x1F"));
    EXPECT_EQ(set.code, ExitOk) << set.errors();
    // Positions 1, 5 and 8 of kDemoRt37 are TargetID, CasRele and DefaultLED, so the order of that
    // list matters here.
    QStringList expected = kDemoRt37;
    expected[1] = "TargetID=3";
    expected[5] = "CasRele=25";
    expected[8] = "DefaultLED=31";
    EXPECT_EQ(set.lines(), expected);
}

TEST(DeviceCommands, Rt37IdChangeMovesTheUnitInTheSavedList) {
    QTemporaryDir dir;
    const QString list = dir.filePath("after.seznam");
    // An ID change saved with -o must rename the unit's section of the list from 14 to 15, and the
    // first printed field is the new ID.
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
    // 12 is already taken by the ZL9, so the change fails with a message naming that ID.
    EXPECT_EQ(taken.code, ExitFailed);
    EXPECT_NE(taken.errors().find("Zařízení s číslem 12 existuje v systému"), std::string::npos)
        << taken.errors();
}

TEST(DeviceCommands, Rt37RefusesBadFieldsBeforeTouchingTheBus) {
    // Each case must end in ExitUsage and print nothing. They are an ID outside 1 to 254, a zero
    // CasZakmitu, an unknown field, a value that is not a number, a missing unit ID and an unknown
    // subcommand.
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

TEST(DeviceCommands, ReaderInterfaceShowSetAndReadBack) {
    DemoRun show(Words("reader-interface show 5"));
    EXPECT_EQ(show.code, ExitOk) << show.errors();
    const QStringList shown = show.lines();
    // The first four lines must come in this order; the other fields are only looked for anywhere
    // in the output.
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"ID=5", "Popis=Rozhrani ctecky", "TargetID=0", "TypCtecky=1"}));
    EXPECT_TRUE(shown.contains("Bitrate=9600"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Usporadani=") +
                               QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,"
                                              "17,18,19,20,21,22,23,24,25,26,27,28,29,"
                                              "30,31,32")));
    for (const QString& line : shown)
        EXPECT_FALSE(line.startsWith("Heslo")) << line.toStdString(); // the password is not printed

    DemoRun set(Words("reader-interface set 5 CasRele=255 Bitrate=115200 Usporadani=3,1,2 DefaultLED=0x1F"));
    EXPECT_EQ(set.code, ExitOk) << set.errors();
    QStringList expected = shown;
    // Usporadani=3,1,2 fills only the first three of 32 places, and the rest read back as 0. That
    // is the 3 given values plus 29 ",0" parts.
    for (QString& line : expected) {
        if (line.startsWith("CasRele="))
            line = "CasRele=255";
        else if (line.startsWith("Bitrate="))
            line = "Bitrate=115200";
        else if (line.startsWith("DefaultLED="))
            line = "DefaultLED=31";
        else if (line.startsWith("Usporadani="))
            line = "Usporadani=3,1,2" + QString(",0").repeated(29);
    }
    EXPECT_EQ(set.lines(), expected);

    // CasRele below 1 is refused as a usage error, and the message gives the allowed range.
    DemoRun bad(Words("reader-interface set 5 CasRele=0"));
    EXPECT_EQ(bad.code, ExitUsage);
    EXPECT_NE(bad.errors().find("Chyba - CasRele (1-255)"), std::string::npos) << bad.errors();
}

TEST(DeviceCommands, Pn512ShowSetAndReadBack) {
    DemoRun show(Words("pn512 show 7"));
    EXPECT_EQ(show.code, ExitOk) << show.errors();
    const QStringList shown = show.lines();
    EXPECT_EQ(shown.mid(0, 3), (QStringList{"ID=7", "Oznamovat=7", "TypOznameni=2"}));
    EXPECT_TRUE(shown.contains("DesfireAppID=1"));
    EXPECT_TRUE(shown.contains("ZmenaLED=1,2,3"));
    // The password is said to be set, never printed.
    EXPECT_TRUE(shown.contains("Heslo=********"));
    // No line may contain the demo's password text, joined or not.
    EXPECT_FALSE(shown.join('|').contains("tamprel"));

    DemoRun set(Words("pn512 set 7 DesfireAppID=658188 CasRele=65535 ZmenaLED=3,2,1 Popis=Vestibul"));
    EXPECT_EQ(set.code, ExitOk) << set.errors();
    QStringList expected = shown;
    for (QString& line : expected) {
        if (line.startsWith("DesfireAppID="))
            line = "DesfireAppID=658188";
        else if (line.startsWith("CasRele="))
            line = "CasRele=65535";
        else if (line.startsWith("ZmenaLED="))
            line = "ZmenaLED=3,2,1";
        else if (line.startsWith("Popis="))
            line = "Popis=Vestibul";
    }
    EXPECT_EQ(set.lines(), expected);

    // Heslo cannot be set through set; it is a usage error.
    DemoRun password(Words("pn512 set 7 Heslo=tajne"));
    EXPECT_EQ(password.code, ExitUsage);
    DemoRun bad(Words("pn512 set 7 DesfireAppID=0"));
    EXPECT_EQ(bad.code, ExitUsage);
    // DesfireAppID accepts 1 to 16777215, the largest value of 24 bits, so 0 is refused.
    EXPECT_NE(bad.errors().find("Chyba - DesfireAppID (1-16777215)"), std::string::npos) << bad.errors();
}

TEST(DeviceCommands, Pn512SelfTestPrintsItsLines) {
    DemoRun run(Words("pn512 selftest 7"));
    const QStringList lines = run.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Verze PN512 = 0x82 [OK]"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Test D1/TX a BEEP [OK]"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Přiložte kartu : [04A1B2C3D4E5F607]")));
    // Without a unit ID, selftest is a usage error.
    DemoRun usage(Words("pn512 selftest"));
    EXPECT_EQ(usage.code, ExitUsage);
}

TEST(DeviceCommands, ReaderInterfaceServiceTests) {
    const struct {
        const char* line;
        int code;
        const char* printed;
    } cases[] = {
        {"reader-interface test pins 5", ExitOk, "Výsledek testu OK"},
        {"reader-interface test serial1 5", ExitOk, "OK"},
        {"reader-interface test serial2 5", ExitOk, "OK"},
        {"reader-interface test piezo 5", ExitOk, "OK"},
        {"reader-interface test relay 5", ExitOk, nullptr},
        {"reader-interface test restart 5", ExitOk, "OK"},
        {"reader-interface test fuse 5", ExitUsage, nullptr},
        {"reader-interface test pins", ExitUsage, nullptr},
    };
    for (const auto& c : cases) {
        DemoRun run(Words(c.line));
        EXPECT_EQ(run.code, c.code) << c.line << ": " << run.errors();
        // A null printed means no output line at all; otherwise exactly that one line must be
        // printed.
        EXPECT_EQ(run.lines(), c.printed ? QStringList{QString::fromUtf8(c.printed)} : QStringList{})
            << c.line;
    }

    // A check that finds a fault says which and fails, so that a script notices.
    const std::shared_ptr<sim::Installation> demo = sim::demoInstallation();
    // Unit 5 of the demo must be a ReaderInterfaceFirmware. The faults planted here are seen by
    // the two runs below.
    auto& unit = dynamic_cast<sim::ReaderInterfaceFirmware&>(*demo->unit(5));
    // The result of parsePinFault is dereferenced, so the text must parse. The short between pins
    // 7 and 4 is reported from pin 4's side.
    unit.pinFaults = {*sim::parsePinFault(QStringLiteral("short:7-4"))};
    // With the RS232 loopback off, the serial2 test prints Chyba and fails.
    unit.serialLoopbackRS232 = false;
    DemoRun pins(Words("reader-interface test pins 5"));
    EXPECT_EQ(pins.code, ExitFailed);
    EXPECT_EQ(pins.lines(), QStringList{QStringLiteral("Vývod 4 má zkrat na vývod 7")});
    DemoRun serial(Words("reader-interface test serial2 5"));
    EXPECT_EQ(serial.code, ExitFailed);
    EXPECT_EQ(serial.lines(), QStringList{QStringLiteral("Chyba")});
}

TEST(DeviceCommands, ReaderInterfaceNameAndId) {
    const std::shared_ptr<sim::Installation> demo = sim::demoInstallation();
    DemoRun set(Words("reader-interface set 5 Popis=Zadni ID=6"));
    EXPECT_EQ(set.code, ExitOk) << set.errors();
    EXPECT_EQ(set.lines().mid(0, 2), (QStringList{"ID=6", "Popis=Zadni"}));
    // After the change of ID the installation has no unit 5, and the renamed unit answers at 6.
    EXPECT_EQ(demo->unit(5), nullptr);
    ASSERT_NE(demo->unit(6), nullptr);
    EXPECT_EQ(demo->unit(6)->name(), "Zadni");
}

TEST(DeviceCommands, WriteNeedsAListAndWritesTheNamedUnits) {
    EXPECT_EQ(DemoRun(Words("write")).code, ExitUsage);
    QTemporaryDir dir;
    const QString list = dir.filePath("demo.seznam");
    ASSERT_EQ(DemoRun(Words("search --fast -o") << list).code, ExitOk);
    // Units 14 and 5 are written and 9 is not. With --no-stop all three are tried and the run as a
    // whole fails.
    DemoRun write(Words("write 14 5 9 --no-stop --list") << list);
    EXPECT_EQ(write.code, ExitFailed);
    EXPECT_EQ(write.lines(), (QStringList{"14 Čtečka RT37: zapsáno", "5 Rozhraní čtečky: zapsáno",
                                          "9 Čtečka Bluetooth: nezapsáno"}));
}

TEST(DeviceCommands, PasswordProtectedReaderPromptsOnlyOnATerminal) {
    // Without a terminal the refused password is not asked again: no login.
    DemoRun run(Words("login 12 --password spatne"));
    EXPECT_EQ(run.code, ExitFailed);
    // Only the access level is printed, and it stays at none. The error is about starting
    // configuration mode.
    EXPECT_EQ(run.lines(), QStringList{"Přístup - žádný"});
    EXPECT_NE(run.errors().find("Chyba při inicializaci konfiguračního režimu"), std::string::npos);
}

TEST(DeviceCommands, LoginPrintsTheAccessLevel) {
    DemoRun controller(Words("login 1"));
    EXPECT_EQ(controller.code, ExitOk) << controller.errors();
    EXPECT_EQ(controller.lines(), QStringList{"Přístup - úplný"});

    DemoRun reader(Words("login 10 --password kancl2024"));
    EXPECT_EQ(reader.code, ExitOk) << reader.errors();
    // This only checks that the reader grants a level other than none with the right password.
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
    // One command line sets every device option. --cards sets partsGiven and cards but neither
    // config nor records.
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
    // The options are taken out wherever they stand. Only the unit ID is left as an argument; the
    // command name is not among them.
    EXPECT_EQ(o.arguments, QStringList{"5"});

    // Each line must be refused: --fast together with --step, a level of 200, -o without a path,
    // and --list= with an empty value.
    for (const char* bad : {"search --fast --step", "login 5 --level 200", "search -o", "read --list="}) {
        SCOPED_TRACE(bad);
        Options b;
        EXPECT_FALSE(ParseOptions(Words(bad), b, error));
    }
}

} // namespace
} // namespace vesk::cli
