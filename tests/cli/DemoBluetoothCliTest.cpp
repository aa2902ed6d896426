/*
 * Runs veskctl commands in this process against the --demo installation with its simulated radio.
 * Each run looks the command up with FindCommand and gives it a new Session built from the shared
 * Options, a VirtualClock and a TerminalInteraction that writes to err. Between runs the tests
 * change options to pick the link: a radio address in bluetooth, an adapter name, or neither. out
 * is not reset by run, so it collects the output of every run until a test clears it with
 * out.str({}).
 */
#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/Session.h"
#include "cli/TerminalInteraction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace vesk::cli {
namespace {

// veskctl --demo with the simulated radio, under a virtual clock.
struct DemoBluetoothCli : ::testing::Test {
    QTemporaryDir sys;
    Options options;
    std::istringstream in;
    std::ostringstream out, err;
    TerminalInteraction ui{in, err, false, false};
    VirtualClock clock;

    void SetUp() override {
        options.demo = true;
        options.sysRoot = sys.path();
        options.devRoot = sys.path();
    }
    int run(const char* command, QStringList args = {}) {
        // A new Session is built for every run, so only options, the clock and the streams carry
        // over from one command to the next.
        Session session(options, clock, ui, out, err);
        return FindCommand(QString::fromUtf8(command))->run(session, args);
    }
};

TEST_F(DemoBluetoothCli, ScanListsTheDemosRadioNeighbours) {
    ASSERT_EQ(run("bt", {"scan"}), ExitOk) << err.str();
    const std::string listed = out.str();
    EXPECT_NE(listed.find("00:1A:7D:DA:71:13  001F00  Hlavni vstup\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("00:1A:7D:DA:71:2C  001F00  Zadni vchod\n"), std::string::npos) << listed;
}

TEST_F(DemoBluetoothCli, ControllerByRadioAndByItsUsbPort) {
    options.bluetooth = QStringLiteral("00:1A:7D:DA:71:2C");
    EXPECT_EQ(run("ardel2015", {"version"}), ExitOk) << err.str();
    EXPECT_EQ(run("ardel2015", {"id"}), ExitOk) << err.str();
    // Both commands' output is expected in one string because out keeps appending across the two
    // runs.
    EXPECT_EQ(out.str(), "Verze:2.3.2018\nID: 4\nPopis: Zadni vchod\n");

    out.str({});
    options.bluetooth.clear();
    options.adapter = QStringLiteral("Pristupovy system v.2");
    EXPECT_EQ(run("probe"), ExitOk) << err.str();
    EXPECT_EQ(run("ardel2015", {"read", "256", "4"}), ExitOk) << err.str();
    EXPECT_NE(out.str().find("00000100: 01"), std::string::npos) << out.str(); // DevID 1 first
}

TEST_F(DemoBluetoothCli, SearchAndLoginOverTheDirectLinks) {
    // "Bluetooth" without an address: the search connects to each controller it finds.
    options.adapter = QStringLiteral("Bluetooth");
    // partsGiven set with no part flags makes search list the units it finds and nothing more.
    options.partsGiven = true; // nothing but the listing
    EXPECT_EQ(run("search"), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "00:1A:7D:DA:71:13 Hlavni vstup\n00:1A:7D:DA:71:2C Zadni vchod\n");
    EXPECT_EQ(run("probe"), ExitFailed) << "no address, no controller to ask";

    out.str({});
    options.adapter = QStringLiteral("Pristupovy system v.2");
    EXPECT_EQ(run("search"), ExitOk) << err.str();
    // Over the v.2 adapter the same search prints unit IDs instead of radio addresses, and here
    // only one unit.
    EXPECT_EQ(out.str(), "1 Hlavni vstup\n");

    // A controller command finds the unit's type over the link it has.
    out.str({});
    // The adapter is cleared so that the radio address in bluetooth is the only link login can
    // use.
    options.adapter.clear();
    options.bluetooth = QStringLiteral("00:1A:7D:DA:71:2C");
    EXPECT_EQ(run("login", {"4"}), ExitOk) << err.str();
    EXPECT_EQ(out.str(), "Přístup - úplný\n");
}

} // namespace
} // namespace vesk::cli
