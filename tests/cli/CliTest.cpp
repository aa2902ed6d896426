/*
 * Tests the command-line front end: option parsing, exit codes of whole runs, sessions limited to
 * given serial ports, a probe against a configurator simulated on a pseudo-terminal, and the
 * terminal interaction used for questions, errors and progress. Sessions get temporary system and
 * device roots, so only the ports a test lists are seen. The simulated configurator answers from
 * its own thread, reading frames from the pty master while the session talks to the slave side.
 */
#include "support/TestFiles.h"
#include "cli/Cli.h"
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/Session.h"
#include "cli/TerminalInteraction.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vesk::cli {
namespace {

using test::Words;

TEST(ParseOptions, AcceptedForms) {
    Options o;
    QString error;
    // Options may stand before or after the command. --port and --trace take their value either as
    // the next word or after "=". A port value is split at "=" into path and description.
    ASSERT_TRUE(
        ParseOptions({"--demo", "--port", "/dev/pts/3=Vesk configurator v2",
                      "--port=/dev/ttyS0=USB RFID Reader", "probe", "--adapter", "1", "--trace=out.txt"},
                     o, error))
        << error.toStdString();
    EXPECT_TRUE(o.demo);
    ASSERT_EQ(o.ports.size(), 2u);
    EXPECT_EQ(o.ports[0].path, QStringLiteral("/dev/pts/3"));
    EXPECT_EQ(o.ports[0].description, QStringLiteral("Vesk configurator v2"));
    EXPECT_EQ(o.ports[1].description, QStringLiteral("USB RFID Reader"));
    EXPECT_EQ(o.command, QStringLiteral("probe"));
    EXPECT_EQ(o.adapter, QStringLiteral("1"));
    EXPECT_EQ(o.tracePath, QStringLiteral("out.txt"));

    Options c;
    // Words after the command become its arguments, in order.
    ASSERT_TRUE(ParseOptions(Words("check-unit 12 60"), c, error));
    EXPECT_EQ(c.arguments, (QStringList{"12", "60"}));

    // The firmware command's options reach it wherever they stand.
    Options f;
    // The firmware command's options are collected into its arguments in the order they appeared.
    // The two-word --target form is joined into one word with "=".
    ASSERT_TRUE(ParseOptions(Words("--yes firmware a.hex --target ardel1"), f, error)) << error.toStdString();
    EXPECT_EQ(f.command, QStringLiteral("firmware"));
    EXPECT_EQ(f.arguments, (QStringList{"--yes", "a.hex", "--target=ardel1"}));
}

TEST(ParseOptions, UsageErrors) {
    // Each line must fail with a non-empty message. An unknown option such as --verbose is
    // refused, not ignored.
    const char* cases[] = {
        "",                        // no command
        "--port",                  // no value
        "--port /dev/pts/3 probe", // no description
        "--port =desc probe",      // no path
        "--port /dev/x= probe",    // empty description
        "--trace= probe",
        "--verbose probe",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        Options o;
        QString error;
        EXPECT_FALSE(ParseOptions(Words(c), o, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// Runs the whole CLI on a line of words with in-memory streams, neither treated as a terminal, and
// keeps the exit code.
struct CliRun {
    std::istringstream in;
    std::ostringstream out, err;
    int code = -1;
    CliRun(const char* args) {
        code = RunCli(Words(args), Terminal{in, out, err, false, false}, SystemClock::instance());
    }
};

// Usage errors here are: no command, an unknown command, ID 0, a missing or non-numeric type code,
// and extra arguments. --help exits OK and prints usage to stdout, including text in UTF-8.
TEST(RunCli, ExitCodes) {
    EXPECT_EQ(CliRun("").code, ExitUsage);
    EXPECT_EQ(CliRun("frobnicate").code, ExitUsage);
    EXPECT_EQ(CliRun("check-unit 0 60").code, ExitUsage);
    EXPECT_EQ(CliRun("check-unit 12").code, ExitUsage);
    EXPECT_EQ(CliRun("check-unit 12 x").code, ExitUsage);
    EXPECT_EQ(CliRun("adapters extra").code, ExitUsage);
    CliRun help("--help");
    EXPECT_EQ(help.code, ExitOk);
    EXPECT_NE(help.out.str().find("check-unit ID TYPECODE"), std::string::npos);
    EXPECT_NE(help.out.str().find("seznam SOUBOR [-o VÝSTUP]"), std::string::npos); // UTF-8 usage
}

// A session on a given adapter list, without the machine's own adapters.
struct SessionTest : ::testing::Test {
    QTemporaryDir sys;
    Options options;
    std::istringstream in;
    std::ostringstream out, err;
    TerminalInteraction ui{in, err, false, false};

    // Both roots point at an empty temporary directory, so no real adapter on the machine is
    // found.
    void SetUp() override {
        options.sysRoot = sys.path();
        options.devRoot = sys.path();
    }
    int run(const char* command, QStringList args = {}) {
        Session session(options, SystemClock::instance(), ui, out, err);
        // The trace has to start before the command runs. If starting it fails, the run ends with
        // ExitFailed.
        if (!session.startTrace())
            return ExitFailed;
        return FindCommand(QString::fromUtf8(command))->run(session, args);
    }
};

TEST_F(SessionTest, AdaptersListsTheNamedPortsInOrder) {
    // Adapters are listed by description, in the order the ports were given.
    options.ports = {{"/dev/pts/90", "Vesk configurator v2"}, {"/dev/pts/91", "USB RFID Reader"}};
    EXPECT_EQ(run("adapters"), ExitOk);
    EXPECT_EQ(out.str(), "Vesk configurator v2\nUSB RFID Reader\n");
}

TEST_F(SessionTest, ProbeWithoutAdaptersFails) {
    // With no ports the probe fails with a message. It also fails when the only port's description
    // doesn't match the adapter asked for.
    EXPECT_EQ(run("probe"), ExitFailed);
    EXPECT_NE(err.str().find("Není připojen žádný adaptér"), std::string::npos);
    options.ports = {{"/dev/pts/90", "Vesk configurator"}};
    options.adapter = QStringLiteral("Pristupovy system v.1");
    EXPECT_EQ(run("probe"), ExitFailed);
}

// A configurator on the far side of a pty, answering from its own thread.
class PtyConfigurator {
public:
    // The slave path from ptsname is what the session opens as its serial port. The serving thread
    // starts only after path is set.
    PtyConfigurator() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master_);
        ::unlockpt(master_);
        path = QString::fromLocal8Bit(::ptsname(master_));
        thread_ = std::thread([this] { serve(); });
    }
    ~PtyConfigurator() {
        // stop_ is atomic because the serving thread reads it. Joining before close means the
        // thread never touches a closed descriptor.
        stop_ = true;
        thread_.join();
        ::close(master_);
    }
    QString path;

private:
    void serve() {
        std::vector<uint8_t> pending;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            // Waiting at most 20 ms means stop_ is checked often. Timeouts and errors just go
            // round the loop again.
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            uint8_t buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                continue;
            pending.insert(pending.end(), buf, buf + n);
            // The second byte of a frame counts the whole frame, so "04 02" is a 2-byte frame.
            // Complete frames are cut from the front and answered in order. An incomplete one
            // waits for more bytes.
            while (pending.size() >= 2 && pending.size() >= pending[1]) {
                const std::vector<uint8_t> frame(pending.begin(), pending.begin() + pending[1]);
                pending.erase(pending.begin(), pending.begin() + pending[1]);
                answer(frame);
            }
        }
    }
    // The first byte picks one of three canned replies. Any other frame is consumed with no
    // answer.
    void answer(const std::vector<uint8_t>& f) {
        std::vector<uint8_t> reply;
        if (f[0] == 4)
            reply = {10, 24, 12, 4};
        else if (f[0] == 5)
            reply = {1};
        else if (f[0] == 0)
            reply = {255};
        if (!reply.empty())
            (void)::write(master_, reply.data(), reply.size());
    }

    int master_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The trace file records sent frames after ">" and received bytes after "<", as upper-case hex
// pairs. "> 04 02" is the request that got "< 0A 18 0C 04".
TEST_F(SessionTest, ProbeOpensAConfiguratorOnASerialPortAndTracesIt) {
    PtyConfigurator configurator;
    options.ports = {{configurator.path, "Vesk configurator"}};
    options.tracePath = sys.filePath(QStringLiteral("probe.trace"));
    EXPECT_EQ(run("probe"), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "Konfigurátor: Verze 4.12.2024\n");
    QFile trace(options.tracePath);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray text = trace.readAll();
    EXPECT_TRUE(text.contains("> 04 02"));
    EXPECT_TRUE(text.contains("< 0A 18 0C 04"));
    EXPECT_TRUE(text.contains("> 05 03 FF"));
}

TEST(TerminalInteraction, WithoutATerminalNothingWaitsForAnAnswer) {
    // Without a terminal on input, each button set gets the fixed answer listed here and nothing
    // is read. A password prompt gives nullopt.
    const std::pair<Buttons, Answer> cases[] = {
        {Buttons::AbortRetry, Answer::Abort},
        {Buttons::YesNoAbort, Answer::No},
        {Buttons::YesNo, Answer::No},
        {Buttons::OkCancel, Answer::Cancel},
        {Buttons::YesNoCancel, Answer::Cancel},
        {Buttons::Ok, Answer::Ok},
        {Buttons::AbortRetryIgnore, Answer::Abort},
    };
    std::istringstream in("a\n");
    std::ostringstream err;
    TerminalInteraction ui(in, err, false, false);
    for (auto [buttons, answer] : cases)
        EXPECT_EQ(ui.ask(QStringLiteral("Pokračovat?"), buttons), answer);
    EXPECT_EQ(ui.askPassword({}), std::nullopt);
    // A read position still at 0 shows the stream was never touched.
    EXPECT_EQ(in.tellg(), 0); // nothing was read
}

TEST(TerminalInteraction, QuestionsOnATerminalTakeTheTypedAnswer) {
    // Lines are matched against the offered buttons. "x" matches none, so the next line is read
    // and "opakovat" answers Retry. Then "i" gives Ignore and "a" gives Yes. At end of input,
    // YesNo falls back to No.
    std::istringstream in("x\nopakovat\ni\na\n");
    std::ostringstream err;
    TerminalInteraction ui(in, err, true, false);
    EXPECT_EQ(ui.ask(QStringLiteral("Chyba. Opakovat?"), Buttons::AbortRetry), Answer::Retry);
    EXPECT_EQ(ui.ask(QStringLiteral("Chyba při přípravě čipu"), Buttons::AbortRetryIgnore), Answer::Ignore);
    EXPECT_EQ(ui.ask(QStringLiteral("Pokračovat?"), Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(ui.ask(QStringLiteral("Pokračovat?"), Buttons::YesNo), Answer::No); // end of input
}

TEST(TerminalInteraction, MessagesGoToStderrAsLines) {
    std::istringstream in;
    std::ostringstream err;
    TerminalInteraction ui(in, err, false, false);
    // Off a terminal the progress calls print nothing, and the error's CRLF becomes a plain
    // newline.
    ui.progress().setCaption(QStringLiteral("Čtu"));
    ui.progress().show();
    ui.progress().setPosition(Gauge::Main, 5);
    ui.showError(QStringLiteral("Zařízení může být\r\nnepřipojeno"));
    EXPECT_EQ(err.str(), "Zařízení může být\nnepřipojeno\n"); // no progress line off a terminal

    std::ostringstream tty;
    // With the output flag set, the progress line is redrawn in place with a carriage return and
    // the ANSI erase-line sequence. 5 of a maximum of 10 shows as "50 %" after the caption.
    TerminalInteraction onTty(in, tty, false, true);
    onTty.progress().setCaption(QStringLiteral("Čtu"));
    onTty.progress().setMaximum(Gauge::Main, 10);
    onTty.progress().show();
    onTty.progress().setPosition(Gauge::Main, 5);
    onTty.progress().hide();
    EXPECT_NE(tty.str().find("\r\033[KČtu 50 %"), std::string::npos);
}

} // namespace
} // namespace vesk::cli
