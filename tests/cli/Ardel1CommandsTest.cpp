/*
 * Runs the command-line tool against the built-in demo devices for version-1 controller commands.
 * These cover showing and setting values, applying a preset, and reading, exporting, importing and
 * writing the card list. DemoRun gives the exit code, the output lines and the error text, so each
 * test checks what was printed and whether the command was accepted.
 */
#include "cli/DemoRun.h"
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

// The demo's controller 2 is a version 1 one.
using test::DemoRun;
using test::Words;

TEST(Ardel1Commands, ShowSetAndReadBackOverBothLinks) {
    // Every check runs twice: once with the default adapter and once with the adapter named
    // explicitly.
    for (const QStringList& adapter : {QStringList{}, QStringList{"--adapter", "Pristupovy system v.1"}}) {
        DemoRun show(Words("ardel1 show 2") + adapter);
        ASSERT_EQ(show.code, ExitOk) << show.errors();
        EXPECT_TRUE(show.lines().contains("Cas zamku=30")) << show.lines().join('|').toStdString();
        EXPECT_TRUE(show.lines().contains("KPopis=Sklad")) << show.lines().join('|').toStdString();
        // The password is said to be set, never printed.
        EXPECT_TRUE(show.lines().contains("KHeslo=********")) << show.lines().join('|').toStdString();
        EXPECT_FALSE(show.lines().join('|').contains("tamprel"));

        // The words are given as a list, so names and values containing blanks stay single
        // arguments.
        DemoRun set(QStringList{"ardel1", "set", "2", "Cas zamku=45", "AutoOpen=12", "KPopis=Sklad B"} +
                    adapter);
        ASSERT_EQ(set.code, ExitOk) << set.errors();
        EXPECT_TRUE(set.lines().contains("Cas zamku=45"));
        EXPECT_TRUE(set.lines().contains("AutoOpen=12"));
        EXPECT_TRUE(set.lines().contains("KPopis=Sklad B"));
    }
}

// A bad value, an unknown name or an unknown preset ends in ExitUsage. A value that is valid alone
// but conflicts with another setting gives ExitFailed, with a message about the conflict.
TEST(Ardel1Commands, SettingsAreCheckedBeforeAnythingIsSent) {
    const char* refused[] = {"ardel1 set 2 Cas zamku=0", "ardel1 set 2 Neznama=1", "ardel1 preset 2 Nic"};
    for (const char* line : refused)
        EXPECT_EQ(DemoRun(Words(line)).code, ExitUsage) << line;
    DemoRun crossed(QStringList{"ardel1", "set", "2", "Priblizeni on=25"});
    EXPECT_EQ(crossed.code, ExitFailed);
    EXPECT_NE(crossed.errors().find("čas zapnutí podsvětlení"), std::string::npos) << crossed.errors();
}

TEST(Ardel1Commands, PresetWritesItsFlags) {
    DemoRun run(QStringList{"ardel1", "preset", "2", "Závislá jednotka, nezabezpečeno, logování"});
    ASSERT_EQ(run.code, ExitOk) << run.errors();
    EXPECT_TRUE(run.lines().contains("OznamID=1"));
    // The expected Config1 is a sum of flag values: 48 + 64 + 2 + 1 = 115.
    EXPECT_TRUE(run.lines().contains(QStringLiteral("Config1=%1").arg(3 * 16 + 64 + 2 + 1)));
}

// Export writes the demo's cards with semicolon-separated fields and CRLF line ends. The imported
// file holds two cards, and one has an ID already present. Add-keep mode adds only the new one, so
// the count grows by one. Writing the file leaves exactly its two entries.
TEST(Ardel1Commands, CardsExportImportAndLast) {
    QTemporaryDir dir;
    const QString exported = dir.filePath("karty.csv");
    DemoRun read(Words("cards read 2"));
    ASSERT_EQ(read.code, ExitOk) << read.errors();
    const qsizetype demoCards = read.lines().size();
    EXPECT_TRUE(read.lines().contains(QStringLiteral("Master karta;0A1B2C3D4E;Spravce")));

    DemoRun exportRun(Words("cards export 2") << exported);
    ASSERT_EQ(exportRun.code, ExitOk) << exportRun.errors();
    QFile f(exported);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(
        "\xef\xbb\xbf[Seznam karet]\r\nTyp;ID;Jm\xc3\xa9no majitele\r\nMaster karta;0A1B2C3D4E;Spravce\r\n"));

    const QString added = dir.filePath("nove.csv");
    QFile n(added);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    n.write("[Seznam karet]\r\nTyp;ID;Jm\xc3\xa9no "
            "majitele\r\nKarta;0A1B2C3D4E;Jinak\r\niButton;112233445566;Nov\xc3\xbd\r\n");
    n.close();
    DemoRun import(Words("cards import 2 --mode add-keep") << added);
    ASSERT_EQ(import.code, ExitOk) << import.errors();
    EXPECT_EQ(import.lines(), QStringList{QStringLiteral("Počet:%1").arg(demoCards + 1)});

    DemoRun load(Words("cards write 2") << added);
    ASSERT_EQ(load.code, ExitOk) << load.errors();
    EXPECT_EQ(load.lines(), QStringList{"Počet:2"});

    // No card has been read yet, so asking for the last one fails with ExitFailed and says so.
    DemoRun last(Words("cards last 2"));
    EXPECT_EQ(last.code, ExitFailed);
    EXPECT_NE(last.errors().find("Žádná karta nebyla ještě načtena"), std::string::npos) << last.errors();
}

} // namespace
} // namespace vesk::cli
