/*
 * Tests the line and firmware commands of veskctl against the demo installation, building a new
 * Session for each call. The fixture points both roots at a fresh temporary directory, so nothing
 * from the machine is seen. Each run looks its command up by name and hands it the arguments, and
 * out and err collect what it prints. Tests check the exit code and search the printed text for
 * the expected message, clearing the streams between steps so one step's output cannot satisfy the
 * next check.
 */
#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/Session.h"
#include "cli/TerminalInteraction.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace vesk::cli {
namespace {

// A session on the simulated installation only (its configurator v2 sits on a 5 V line with the
// digital setting), without the machine's own adapters.
struct DemoCommandTest : ::testing::Test {
    QTemporaryDir sys;
    Options options;
    std::istringstream in;
    std::ostringstream out, err;
    // in is never filled, so a command that asks for confirmation gets no reply; this is what
    // makes the "not confirmed" firmware case fail.
    TerminalInteraction ui{in, err, false, false};

    void SetUp() override {
        options.sysRoot = sys.path();
        options.devRoot = sys.path();
        options.demo = true;
    }
    int run(const char* command, QStringList args = {}) {
        // A new Session per call means options that a test changes between runs (adapter, demo,
        // ports) take effect on the next run.
        Session session(options, SystemClock::instance(), ui, out, err);
        // FindCommand's result is dereferenced without a check, so every command name used in
        // these tests must be one that exists.
        return FindCommand(QString::fromUtf8(command))->run(session, args);
    }
    // Writes the bytes into the temporary directory and returns the full path for use as a command
    // argument; the file is closed when f goes out of scope.
    QString writeHex(const char* name, const QByteArray& text) {
        QFile f(sys.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
};

// Each case is a malformed argument list: a missing or unknown subcommand, an extra word, a set
// with a missing value, a non-numeric voltage or an unaccepted divider, and a firmware call with
// no file, a missing --target value, two files or --force. All must end in ExitUsage.
TEST_F(DemoCommandTest, UsageErrors) {
    const std::pair<const char*, QStringList> cases[] = {
        {"line", {}},
        {"line", {"bogus"}},
        {"line", {"show", "extra"}},
        {"line", {"set", "2.5"}},
        {"line", {"set", "x", "100%"}},
        {"line", {"set", "2.5", "40%"}},
        {"firmware", {}},
        {"firmware", {"a.hex", "--target", "zl9"}},
        {"firmware", {"a.hex", "--target"}},
        {"firmware", {"a.hex", "b.hex"}},
        {"firmware", {"a.hex", "--force"}},
    };
    for (const auto& [command, args] : cases) {
        // Puts the command and its arguments into any failure message so the failing case can be
        // told apart.
        SCOPED_TRACE(testing::Message() << command << " " << args.join(' ').toStdString());
        EXPECT_EQ(run(command, args), ExitUsage);
    }
}

// Walks the line commands in turn: show prints the demo's setting, measure reports the 5 V line,
// autoset keeps 2,5 V with divider 100%, and set changes it. Output uses the decimal comma, and
// set accepts it as input.
TEST_F(DemoCommandTest, LineShowsMeasuresAndSets) {
    EXPECT_EQ(run("line", {"show"}), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "Komparační napětí: 2,5 V\nVstupní dělička: 100%\n");
    out.str({});
    EXPECT_EQ(run("line", {"measure"}), ExitOk) << err.str();
    // rfind at position 0 only checks the prefix, because the measured value continues past the
    // first decimal.
    EXPECT_EQ(out.str().rfind("Napětí linky: 5,0", 0), 0u) << out.str();
    out.str({});
    EXPECT_EQ(run("line", {"autoset"}), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "Nastaveno: 2,5 V, dělička 100%\n");
    out.str({});
    // The value is printed back at full precision, 2,03125 V, with the divider as given.
    EXPECT_EQ(run("line", {"set", "2,03125", "50%"}), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "Nastaveno: 2,03125 V, dělička 50%\n");
    out.str({});
    err.str({});
    // A comparator voltage of 5 is above the allowed 0-4,98 range, so nothing is printed and the
    // error names that range.
    EXPECT_EQ(run("line", {"set", "5", "0"}), ExitFailed);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("Chyba - Komparační napětí [V] (0-4,98)"), std::string::npos);
}

TEST_F(DemoCommandTest, LineNeedsAVersion2Configurator) {
    // Naming a version 1 adapter makes the session use it instead of the configurator v2, so the
    // line command refuses.
    options.adapter = QStringLiteral("Pristupovy system v.1");
    EXPECT_EQ(run("line", {"show"}), ExitFailed);
    EXPECT_NE(err.str().find("není konfigurátor Vesk v2"), std::string::npos) << err.str();
}

TEST_F(DemoCommandTest, FirmwareRefusesWhatItCannotUpdate) {
    const QString good =
        writeHex("good.hex", ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n");
    const QString bad = writeHex("bad.hex", ":10000000000102030405060708090A0B0C0D0E0F79\r\n:00000001FF\r\n");
    struct Case {
        const char* name;
        QStringList args;
        QString adapter;
        const char* message;
    };
    // Each case must end in ExitFailed with its own message. The last one fails only because the
    // valid file is not confirmed and in gives no answer.
    const Case cases[] = {
        {"adapter without a bootloader", {good}, "USB RFID Reader", "Neznámé zařízení"},
        {"adapter of another kind", {good, "--target", "ardel1"}, "Vesk configurator v2", "Neznámé zařízení"},
        {"bad file", {bad, "--yes"}, {}, "Chyba formátu HEX souboru"},
        {"missing file", {sys.filePath("none.hex"), "--yes"}, {}, "nelze přečíst"},
        {"not confirmed", {good}, {}, "potvrďte jej, nebo zadejte --yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        err.str({});
        options.adapter = c.adapter;
        EXPECT_EQ(run("firmware", c.args), ExitFailed);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }

    err.str({});
    // Outside demo mode the only port listed is labelled as an RFID reader, so the ardel2015
    // target is refused with the no-bootloader message.
    options.demo = false;
    options.adapter.clear();
    options.ports = {{"/dev/null", "USB RFID Reader"}};
    EXPECT_EQ(run("firmware", {good, "--target", "ardel2015"}), ExitFailed);
    EXPECT_NE(err.str().find("nemá bootloader pro tento firmware"), std::string::npos) << err.str();
}

} // namespace
} // namespace vesk::cli
