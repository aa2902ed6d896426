// What veskctl leaves in the file that -o names when a command fails, half succeeds or its search
// is cut short, and the argument forms every command shares (number syntax, --password-file -).
// The runs share one demo installation and one virtual clock, so what one run writes the next one
// finds, and faults are injected into that installation between runs.

#include "support/TestFiles.h"
#include "cli/Cli.h"
#include "cli/Options.h"
#include "cli/Session.h"
#include "sim/Demo.h"
#include "sim/Installation.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace vesk::cli {
namespace {

using test::FileBytes;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Result {
    int code = -1;
    QString out;
    QString err;
    bool complained(const QString& text) const { return err.contains(text); }
};

class OutputFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    VirtualClock clock;
    // Held for the whole test: every --demo run of it reaches this installation.
    std::shared_ptr<sim::Installation> demo = sim::demoInstallation();

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    Result run(const QStringList& args, const std::string& input = {}) {
        std::istringstream in(input);
        std::ostringstream out, err;
        Result r;
        r.code = RunCli(QStringList{"--demo"} + args, Terminal{in, out, err, false, false}, clock,
                        [&](Options& o) {
                            o.sysRoot = dir.path();
                            o.devRoot = dir.path();
                        });
        r.out = QString::fromStdString(out.str());
        r.err = QString::fromStdString(err.str());
        return r;
    }

    // A saved list of the whole demo installation.
    QString searchedList(const char* name) {
        const QString list = path(name);
        const Result r = run({"search", "--fast", "-o", list});
        EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
        return list;
    }
};

// A set whose write fails leaves the list as it was: it never claims the value the unit did not
// take. The faults spare the first answers (the read before the write) and drop one on the write.
TEST_F(OutputFile, FailedRt37SetLeavesTheListUntouched) {
    const QString list = searchedList("L.seznam");
    ASSERT_EQ(run({"--list", list, "-o", list, "read", "14"}).code, ExitOk);
    const QByteArray before = FileBytes(list);
    ASSERT_TRUE(before.contains("AutoOpen=30"));

    ASSERT_TRUE(demo->inject("late-answer:ms=0,count=5"));
    // More lost answers than a query is repeated: the unit is given up.
    ASSERT_TRUE(demo->inject("drop-answer:unit=14,count=50"));
    const Result set = run({"--list", list, "-o", list, "rt37", "set", "14", "AutoOpen=111"});
    EXPECT_EQ(set.code, ExitFailed) << set.out.toStdString();
    EXPECT_TRUE(set.complained(QStringLiteral("zůstal beze změny"))) << set.err.toStdString();
    EXPECT_EQ(FileBytes(list), before);
    demo->faults.clear();

    const Result show = run({"rt37", "show", "14"});
    EXPECT_TRUE(show.out.contains("AutoOpen=30")) << show.out.toStdString();
}

TEST_F(OutputFile, FailedCommandsLeaveTheFileUntouched) {
    const QString list = searchedList("L.seznam");
    const QString out = path("out.seznam");
    const QByteArray before = "[Zarizeni 200]\r\nTyp=47\r\n";
    ASSERT_TRUE(demo->inject("silent:unit=14"));
    const struct {
        QStringList args;
    } cases[] = {
        {{"rt37", "show", "14"}}, {{"rt37", "set", "14", "sndOpen=5"}}, {{"read", "14"}}, {{"login", "14"}},
        {{"write", "14"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        writeFile(out, before);
        const Result r = run(QStringList{"--list", list, "-o", out} + c.args);
        EXPECT_EQ(r.code, ExitFailed);
        EXPECT_EQ(FileBytes(out), before);
    }
    ASSERT_TRUE(demo->inject("silent:unit=14,on=0"));
}

// Over several units the file gets what succeeded, keeps the old records of the rest and the
// command names those.
TEST_F(OutputFile, MultiUnitCommandSavesWhatSucceededAndNamesTheRest) {
    const QString list = searchedList("L.seznam");
    const QString out = path("out.seznam");
    writeFile(out, "stary obsah\r\n");
    ASSERT_TRUE(demo->inject("silent:unit=5"));
    const Result read = run({"--list", list, "-o", out, "--no-stop", "read", "14", "5"});
    ASSERT_TRUE(demo->inject("silent:unit=5,on=0"));
    EXPECT_EQ(read.code, ExitFailed);
    EXPECT_EQ(read.out, "14 Čtečka RT37: přečteno\n5 Rozhraní čtečky: nepřečteno\n");
    EXPECT_TRUE(read.complained(QStringLiteral("V souboru %1 nejsou aktuální: 5 Rozhraní čtečky").arg(out)))
        << read.err.toStdString();
    const QByteArray saved = FileBytes(out);
    EXPECT_TRUE(saved.contains("[Zarizeni 14]\r\nTyp=47"));
    EXPECT_TRUE(saved.contains("AutoOpen=30")); // read from the unit
    EXPECT_TRUE(saved.contains("[Zarizeni 5]"));
}

// A search that ran to its end has found the list, even when no unit could be read afterwards.
TEST_F(OutputFile, CompleteSearchSavesTheListItFound) {
    const QString out = path("out.seznam");
    writeFile(out, "[Zarizeni 200]\r\nTyp=47\r\n");
    ASSERT_TRUE(demo->inject("silent:unit=14")); // the one type whose reading is built
    const Result r = run({"--no-stop", "search", "-o", out});
    ASSERT_TRUE(demo->inject("silent:unit=14,on=0"));
    EXPECT_EQ(r.code, ExitFailed);
    const QByteArray saved = FileBytes(out);
    EXPECT_TRUE(saved.contains("[Zarizeni 1]") && saved.contains("[Zarizeni 12]")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("[Zarizeni 200]"));
    EXPECT_TRUE(r.complained(QStringLiteral("nejsou aktuální: 1 ")));
}

// The adapter pulled out in the middle of a search: the list found so far is partial and its
// names are type names, so it replaces no file unless asked to.
TEST_F(OutputFile, CutShortSearchKeepsTheFileUnlessAsked) {
    const QString list = searchedList("L.seznam");
    const QByteArray complete = FileBytes(list);
    ASSERT_TRUE(complete.contains("[Zarizeni 14]"));

    // Pulled when the scan has passed ID 9 and not yet reached 14.
    demo->configurator.pullAfterMs = 400;
    const Result cut = run({"search", "-o", list});
    EXPECT_EQ(cut.code, ExitFailed);
    EXPECT_TRUE(cut.complained("--partial-ok")) << cut.err.toStdString();
    EXPECT_EQ(FileBytes(list), complete);

    const Result asked = run({"search", "--fast", "--partial-ok", "-o", list});
    demo->configurator.pullAfterMs = -1;
    EXPECT_EQ(asked.code, ExitFailed);
    const QByteArray partial = FileBytes(list);
    EXPECT_NE(partial, complete);
    EXPECT_TRUE(partial.contains("[Zarizeni 1]")) << partial.toStdString();
    EXPECT_FALSE(partial.contains("[Zarizeni 14]"));
    EXPECT_TRUE(asked.complained(QStringLiteral("Neúplný seznam uložen")));
}

// -o replaces the file it names in every command, without a question (none could be answered
// here: there is no terminal).
TEST_F(OutputFile, EveryCommandOverwritesTheNamedFile) {
    const QString list = searchedList("L.seznam");
    const QString out = path("out.seznam");
    for (const QStringList& args : {QStringList{"seznam", list}, QStringList{"--list", list, "read", "14"},
                                    QStringList{"search", "--fast"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        writeFile(out, "[Zarizeni 200]\r\nTyp=47\r\n");
        const Result r = run(args + QStringList{"-o", out});
        EXPECT_EQ(r.code, ExitOk) << r.err.toStdString();
        EXPECT_FALSE(FileBytes(out).contains("[Zarizeni 200]"));
        EXPECT_TRUE(FileBytes(out).contains("[Zarizeni 14]"));
    }
}

// One number syntax in every command: decimal (a leading zero is no octal), 0x or $ hexadecimal.
TEST_F(OutputFile, NumbersReadTheSameInEveryCommand) {
    const Result decimal = run({"--adapter", "Pristupovy system v.2", "ardel2015", "read", "400", "16"});
    ASSERT_EQ(decimal.code, ExitOk) << decimal.err.toStdString();
    const Result leadingZero =
        run({"--adapter", "Pristupovy system v.2", "ardel2015", "read", "0400", "016"});
    EXPECT_EQ(leadingZero.out, decimal.out);
    const Result hex = run({"--adapter", "Pristupovy system v.2", "ardel2015", "read", "0x190", "$10"});
    EXPECT_EQ(hex.out, decimal.out);

    const Result set = run({"rt37", "set", "014", "sndOpen=010", "DefaultLED=$1F", "TargetID=0x0A"});
    EXPECT_EQ(set.code, ExitOk) << set.err.toStdString();
    EXPECT_TRUE(set.out.contains("sndOpen=10\n") && set.out.contains("DefaultLED=31\n") &&
                set.out.contains("TargetID=10\n"))
        << set.out.toStdString();
    EXPECT_EQ(run({"check-unit", "0x0E", "047"}).code, ExitOk);

    for (const char* bad : {"0x", "$", "1e3", "0x0x10", "1 0", "9999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({"check-unit", bad, "47"}).code, ExitUsage);
    }
    Options o;
    QString error;
    ASSERT_TRUE(ParseOptions({"--level", "0x3", "login", "1"}, o, error)) << error.toStdString();
    EXPECT_EQ(o.level, 3);
    ASSERT_TRUE(ParseOptions({"--level", "010", "login", "1"}, o, error));
    EXPECT_EQ(o.level, 10);
}

// "--password-file -" takes the password from the standard input wherever a password is taken.
TEST_F(OutputFile, PasswordFromStandardInputForEveryCommand) {
    const Result reader = run({"--password-file", "-", "login", "10"}, "kancl2024\n");
    EXPECT_EQ(reader.code, ExitOk) << reader.err.toStdString();
    EXPECT_NE(reader.out, "Přístup - žádný\n");

    const Result wrong = run({"--password-file", "-", "login", "10"}, "spatne\n");
    EXPECT_EQ(wrong.code, ExitFailed);

    const Result missing = run({"--password-file", "-", "login", "10"}, "");
    EXPECT_EQ(missing.code, ExitFailed);
    EXPECT_TRUE(missing.complained(QStringLiteral("Na standardním vstupu chybí heslo")));
}

// Units that a search found and whose reading went only part of the way (their type has no reader
// here yet) keep the name they answered with, in the list and in the file.
TEST_F(OutputFile, SearchKeepsTheNamesTheUnitsAnswered) {
    const QString list = path("found.seznam");
    const Result found = run({"search", "-o", list});
    EXPECT_TRUE(found.out.contains("1 Hlavni vstup")) << found.out.toStdString();
    EXPECT_TRUE(FileBytes(list).contains("Popis=Hlavni vstup"));
}

} // namespace
} // namespace vesk::cli
