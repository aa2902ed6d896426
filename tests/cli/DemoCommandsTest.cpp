// veskctl from the command line to the simulated installation of --demo and back: what a user
// types, what is printed, what lands in files, and the exit code.

#include "support/TestFiles.h"
#include "cipher/FactorySettings.h"
#include "cli/Cli.h"
#include "cli/Session.h"
#include "cipher/CodeTableFile.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/Installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace vesk::cli {
namespace {

// Fixtures are read from the source tree under cli/data. VESK_TEST_SOURCE_DIR is joined to the
// relative part by the preprocessor, so it must expand to a string literal.
QString dataFile(const char* name) {
    return QStringLiteral(VESK_TEST_SOURCE_DIR "/cli/data/") + QString::fromUtf8(name);
}

using test::FileBytes;

// ASSERT_TRUE can only be used in a function returning void. A failed open returns from this
// helper and marks the test failed, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The controller behind the demo's USB port: the bus's v1 controller.
const sim::ArdelV1Controller& demoV1Controller(const sim::Installation& demo) {
    // Unit 2 of the demo must be an ArdelV1BusFirmware, or the reference dynamic_cast throws
    // std::bad_cast. controller() is dereferenced as it is, so it must return a controller.
    return *dynamic_cast<const sim::ArdelV1BusFirmware&>(*demo.unit(2)).controller();
}

// printed and complained search for a substring anywhere in the run's stdout or stderr. An empty
// text is found in any output, so a case that expects no complaint passes "" and always matches.
struct Result {
    int code = -1;
    std::string out;
    std::string err;
    bool printed(const char* text) const { return out.find(text) != std::string::npos; }
    bool complained(const char* text) const { return err.find(text) != std::string::npos; }
};

// Runs veskctl in this process. The machine's own adapters are kept out of the list: the device
// trees it searches are an empty directory. `input` is what the user types; `terminal` says
// whether there is a user at all.
class DemoCommands : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Every call gets its own streams, so a Result holds only the output of that run. The hook
    // points sysRoot and devRoot at the temporary directory, which also holds the files the tests
    // write.
    Result run(const QStringList& args, const std::string& input = {}, bool terminal = false) {
        std::istringstream in(input);
        std::ostringstream out, err;
        Result r;
        r.code =
            RunCli(args, Terminal{in, out, err, terminal, false}, SystemClock::instance(), [&](Options& o) {
                o.sysRoot = dir.path();
                o.devRoot = dir.path();
            });
        r.out = out.str();
        r.err = err.str();
        return r;
    }
};

TEST_F(DemoCommands, AdaptersListsTheDemoInstallation) {
    const Result r = run({"--demo", "adapters"});
    EXPECT_EQ(r.code, ExitOk);
    // The whole output is compared, so the order in which the adapters are listed is part of the
    // check.
    EXPECT_EQ(r.out, "Vesk configurator v2\nUSB RFID Reader\nPristupovy system v.1\nPristupovy system v.2\n"
                     "Bluetooth\n"); // the demo's radio
}

TEST_F(DemoCommands, ProbeOpensTheConfiguratorAndNamesItsFirmware) {
    const Result r = run({"--demo", "probe"});
    EXPECT_EQ(r.code, ExitOk) << r.err;
    // Only the shape of the answer is checked: a day and a month of one or two digits, a
    // four-digit year, and exactly one line.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Konfigurátor: Verze \\d{1,2}\\.\\d{1,2}\\.\\d{4}\\n$"))
                    .match(QString::fromStdString(r.out))
                    .hasMatch())
        << r.out;
}

TEST_F(DemoCommands, CheckUnitReportsPresentWrongTypeAndAbsentUnits) {
    struct Case {
        const char* id;
        const char* type;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        {"2", "39", ExitOk, "Zařízení typu Přístupový systém\nVerze: 13.8.2012\n", ""},
        {"2", "50", ExitFailed, "", "Zařízení není typ Přístupový systém v.2. DType=dtArdel"},
        {"99", "39", ExitFailed, "", "Zařízení s číslem 99 neodpovídá"},
        {"014", "47", ExitOk, "Zařízení typu Čtečka RT37\nVerze: ", ""}, // 14, not octal 12
    };
    // For 014 the expected output ends at the version label, so the version text after it is not
    // checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.type);
        const Result r = run({"--demo", "check-unit", c.id, c.type});
        EXPECT_EQ(r.code, c.code);
        // Only the first size(c.out) characters are compared. An empty c.out compares "" with "",
        // so for the failing cases any output passes.
        EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out);
        EXPECT_TRUE(r.complained(c.err)) << r.err;
    }
}

TEST_F(DemoCommands, CodeTableFilesRoundTripThroughNewShowAndDefault) {
    const QString a = path("a.CodeTable");
    const QString b = path("b.CodeTable");
    ASSERT_EQ(run({"codetable", "new", a}).code, ExitOk);
    ASSERT_EQ(run({"codetable", "new", b}).code, ExitOk);
    const QByteArray tableA = FileBytes(a);
    ASSERT_EQ(tableA.size(), 256);
    EXPECT_NE(tableA, FileBytes(b)); // each table is drawn anew
    // Neither group nor others may read the new file, and the group may not write it. The owner's
    // bits are not checked.
    EXPECT_EQ(QFileInfo(a).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);

    const Result shown = run({"codetable", "show", a});
    EXPECT_EQ(shown.code, ExitOk);
    // show prints the 256 bytes as 512 upper-case hex digits followed by one newline.
    EXPECT_EQ(shown.out, tableA.toHex().toUpper().toStdString() + "\n");

    const QString d = path("factory.CodeTable");
    ASSERT_EQ(run({"codetable", "default", d}).code, ExitOk);
    const CodeTable& factory = FactorySettings::current().codeTable;
    EXPECT_EQ(FileBytes(d), QByteArray(reinterpret_cast<const char*>(factory.data()), 256));
    // The text printed for the default file must equal CodeTableToText of the factory table, so
    // show and CodeTableToText use the same format.
    EXPECT_EQ(run({"codetable", "show", d}).out, CodeTableToText(factory).toStdString() + "\n");
}

TEST_F(DemoCommands, CodeTableFileThatExistsIsOnlyReplacedWhenTheUserAgrees) {
    const QString a = path("a.CodeTable");
    ASSERT_EQ(run({"codetable", "new", a}).code, ExitOk);
    const QByteArray before = FileBytes(a);

    // Without a terminal there is no one to ask, so an existing file is refused and its bytes stay
    // as they were.
    const Result batch = run({"codetable", "new", a});
    EXPECT_EQ(batch.code, ExitFailed);
    EXPECT_TRUE(batch.complained("již existuje"));
    EXPECT_EQ(FileBytes(a), before);

    // On a terminal, the answer n keeps the old file and fails the command; the answer a in the
    // next run replaces it with a new table.
    EXPECT_EQ(run({"codetable", "default", a}, "n\n", true).code, ExitFailed);
    EXPECT_EQ(FileBytes(a), before);
    EXPECT_EQ(run({"codetable", "new", a}, "a\n", true).code, ExitOk);
    EXPECT_NE(FileBytes(a), before);
}

TEST_F(DemoCommands, CodeTableShowRefusesAShortFile) {
    const QString shortFile = path("short.CodeTable");
    // 255 bytes is one short of a table. show must refuse it and print nothing to stdout.
    writeFile(shortFile, QByteArray(255, '\x11'));
    const Result r = run({"codetable", "show", shortFile});
    EXPECT_EQ(r.code, ExitFailed);
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(r.complained("příliš krátký"));
}

TEST_F(DemoCommands, CodeTableOfAV1ControllerIsRefusedOnItsUsbPort) {
    const QString file = path("t.CodeTable");
    ASSERT_EQ(run({"codetable", "default", file}).code, ExitOk);
    for (const char* sub : {"write", "read"}) {
        SCOPED_TRACE(sub);
        QFile::remove(path("read.CodeTable"));
        // write sends the default table file. read would create read.CodeTable, which was removed
        // just before the run, so the final check sees only what these runs left behind.
        const QString target = QByteArray(sub) == "write" ? file : path("read.CodeTable");
        const Result r = run({"--demo", "--adapter", "Pristupovy system v.1", "codetable", sub, "2", target});
        EXPECT_EQ(r.code, ExitFailed);
        EXPECT_TRUE(r.complained("Tato funkce je určena jen pro přístup pomocí konfigurátoru Vesk")) << r.err;
    }
    EXPECT_FALSE(QFileInfo::exists(path("read.CodeTable")));
}

TEST_F(DemoCommands, V1VersionPrintsFirmwareAndCapacity) {
    const Result r = run({"--demo", "v1", "version"});
    EXPECT_EQ(r.code, ExitOk) << r.err;
    const auto demo = sim::Installation::demo();
    const sim::ArdelV1Controller& controller = demoV1Controller(*demo);
    // The expected text is built from the fields of a separately built demo controller. It
    // therefore assumes that every demo starts with the same firmware date and capacity as the one
    // RunCli uses.
    EXPECT_EQ(QString::fromStdString(r.out), QStringLiteral("Verze: %1.%2.%3\nKapacita: %4 karet\n")
                                                 .arg(controller.firmwareDay)
                                                 .arg(controller.firmwareMonth)
                                                 .arg(controller.firmwareYear)
                                                 .arg(controller.capacity()));
}

TEST_F(DemoCommands, V1CommandsNeedTheControllersUsbPort) {
    // With the configurator named as adapter, a v1 command is refused with the message about
    // unsupported hardware.
    const Result r = run({"--demo", "--adapter", "Vesk configurator v2", "v1", "version"});
    EXPECT_EQ(r.code, ExitFailed);
    EXPECT_TRUE(r.complained("Vybraný hardware není podporován pro tuto akci.\nVyberte správný hardware."));
    // With --adapter 1 the unlock is refused with its own message about USB, although a password
    // is typed.
    const Result unlock = run({"--demo", "--adapter", "1", "v1", "unlock"}, "tamprel\n", true);
    EXPECT_EQ(unlock.code, ExitFailed);
    EXPECT_TRUE(unlock.complained("Tato funkce je určena jen pro přístup do Ardel pomocí USB"));
}

TEST_F(DemoCommands, V1UnlockTakesThePasswordFromAFileOrTheTerminal) {
    const QString right = path("right");
    const QString wrong = path("wrong");
    // The factory password is taken from FactorySettings, so the right file follows whatever the
    // factory settings hold.
    const QByteArray factory = FactorySettings::current().password.toUtf8();
    writeFile(right, factory + "\n");
    writeFile(wrong, "nikoliv\n");

    const Result fromFile = run({"--demo", "--password-file", right, "v1", "unlock"});
    EXPECT_EQ(fromFile.code, ExitOk) << fromFile.err;
    EXPECT_EQ(fromFile.out, "Odemčeno\n");

    const Result refused = run({"--demo", "--password-file", wrong, "v1", "unlock"});
    EXPECT_EQ(refused.code, ExitFailed);
    EXPECT_TRUE(refused.out.empty());
    EXPECT_TRUE(refused.complained("Špatné heslo"));

    // With --password-file - the password is read from the input stream, here without a terminal.
    const Result piped =
        run({"--demo", "--password-file", "-", "v1", "unlock"}, factory.toStdString() + "\n");
    EXPECT_EQ(piped.code, ExitOk) << piped.err;
    const Result given = run({"--demo", "--password", QString::fromUtf8(factory), "v1", "unlock"});
    EXPECT_EQ(given.code, ExitOk) << given.err;

    // On a terminal a refused password is asked for again.
    const Result typed = run({"--demo", "v1", "unlock"}, "nikoliv\n" + factory.toStdString() + "\n", true);
    EXPECT_EQ(typed.code, ExitOk) << typed.err;
    EXPECT_EQ(typed.out, "Odemčeno\n");
    EXPECT_TRUE(typed.complained("Špatné heslo. Zadejte správné heslo: "));
    EXPECT_FALSE(typed.complained("nikoliv")); // the refused password is not shown with the question

    // With no terminal and no password given, the result is ExitUsage rather than ExitFailed.
    const Result nobody = run({"--demo", "v1", "unlock"});
    EXPECT_EQ(nobody.code, ExitUsage);
}

TEST_F(DemoCommands, V1SuperModeUsesTheKeyFileOfTheWorkingDirectory) {
    // The key is written with a CRLF ending, so reading the key file must accept that line ending.
    const QByteArray key = demoV1Controller(*sim::Installation::demo()).maintenanceKeyText().toUtf8();
    writeFile(path("SuperMode.txt"), key + "\r\n");
    const QString cwd = QDir::currentPath();
    // The key file is looked for in the working directory. The run happens inside the temporary
    // directory, and the old directory is restored right after the run, before any check that
    // could fail.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const Result granted = run({"--demo", "v1", "supermode"});
    QDir::setCurrent(cwd);
    EXPECT_EQ(granted.code, ExitOk) << granted.err;
    EXPECT_EQ(granted.out, "SuperMode povolen\n");

    const QString otherKey = path("other.txt");
    // Sixteen comma-separated numbers are accepted as a key, but not as this controller's, so
    // access is refused.
    writeFile(otherKey, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n");
    const Result refused = run({"--demo", "--supermode-key", otherKey, "v1", "supermode"});
    EXPECT_EQ(refused.code, ExitFailed);
    EXPECT_TRUE(refused.complained("Nemáte oprávnění"));

    const QString notAKey = path("short.txt");
    writeFile(notAKey, "1,2,3\n");
    // A key of only three numbers and a file that does not exist must both fail, and the error
    // must name the path given.
    for (const QString& bad : {notAKey, path("missing.txt")}) {
        const Result r = run({"--demo", "--supermode-key", bad, "v1", "supermode"});
        EXPECT_EQ(r.code, ExitFailed);
        EXPECT_TRUE(r.complained(qPrintable(bad)));
    }
}

TEST_F(DemoCommands, SeznamPrintsTheListAndSavesItByteForByte) {
    const QString fixture = dataFile("installation.seznam");
    const QString copy = path("copy.seznam");
    // seznam prints each unit of the list as its ID and name. With -o it also saves a copy that
    // must match the fixture byte for byte.
    const Result r = run({"seznam", fixture, "-o", copy});
    EXPECT_EQ(r.code, ExitOk) << r.err;
    EXPECT_EQ(r.out, "2 Vrata dvůr\n7 Čtečka vestibul\n14 RT37 sklad\n");
    EXPECT_EQ(FileBytes(copy), FileBytes(fixture));
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0); // passwords inside

    const Result missing = run({"seznam", path("none.seznam")});
    EXPECT_EQ(missing.code, ExitFailed);
    EXPECT_TRUE(missing.complained("se nepodařilo načíst"));
}

// The controller's settings block holds its password ("tamprel", 74 61 6D 70 72 65 6C) and the first
// 256 bytes of its page its code table: a trace shows neither unless asked to.
TEST_F(DemoCommands, TraceMasksPasswordsAndCodeTablesUnlessAskedNotTo) {
    const QString trace = path("link.trace");
    const QByteArray password = "74 61 6D 70 72 65 6C";
    // At 0 the read covers the settings block, and at 256 the start of the code table. In both
    // runs the trace must show masked bytes and not the password's hex.
    for (const char* where : {"0", "256"}) {
        SCOPED_TRACE(where);
        const Result r = run({"--demo", "--adapter", "Pristupovy system v.2", "--trace", trace, "ardel2015",
                              "read", where, "64"});
        ASSERT_EQ(r.code, ExitOk) << r.err;
        const QByteArray text = FileBytes(trace);
        EXPECT_FALSE(text.contains(password));
        EXPECT_TRUE(text.contains("** ** ** **"));
    }
    // With --trace-unmasked the password bytes appear in the trace, and err warns what the trace
    // holds.
    const Result r = run({"--demo", "--adapter", "Pristupovy system v.2", "--trace", trace,
                          "--trace-unmasked", "ardel2015", "read", "256", "64"});
    ASSERT_EQ(r.code, ExitOk) << r.err;
    EXPECT_TRUE(FileBytes(trace).contains(password));
    EXPECT_TRUE(r.complained("obsahuje hesla, klíče a šifrovací tabulky"));
}

} // namespace
} // namespace vesk::cli
