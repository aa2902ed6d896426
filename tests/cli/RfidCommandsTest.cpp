/*
 * Runs veskctl's rfid commands against the demo's reader, ID 10, through DemoRun. The test checks
 * that show and set print the settings with the password masked, and that forbidden or malformed
 * arguments end in a usage error. It also checks that recover succeeds.
 */
#include "cli/DemoRun.h"
#include "cli/Session.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace vesk::cli {
namespace {

using test::DemoRun;
using test::Words;

// The demo's RFID reader (ID 10) answers to its own password at level 2.
TEST(RfidCommands, ShowSetAndReadBackWithoutPrintingThePassword) {
    DemoRun show(Words("rfid show 10 --password kancl2024"));
    EXPECT_EQ(show.code, ExitOk) << show.errors();
    const QStringList shown = show.lines();
    // The first three lines must come in this fixed order; the rest are looked up with contains.
    EXPECT_EQ(shown.mid(0, 3), (QStringList{"ID=10", "Oznamovat=1", "ZpravaZJednotky=153"}));
    EXPECT_TRUE(shown.contains("Heslo=********")) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains("Popis=Ctecka kancelar"));

    DemoRun set(Words("rfid set 10 PeriodaCtecky=5 DefaultLED=34 Usporadani=1,,3 SifrovaneOtev=12 --password "
                      "kancl2024"));
    EXPECT_EQ(set.code, ExitOk) << set.errors();
    const QStringList after = set.lines();
    EXPECT_TRUE(after.contains("PeriodaCtecky=5"));
    EXPECT_TRUE(after.contains("DefaultLED=34"));
    // Empty entries in Usporadani become 0, and the list is filled up to eight values.
    EXPECT_TRUE(after.contains("Usporadani=1,0,3,0,0,0,0,0"));
    EXPECT_TRUE(after.contains("SifrovaneOtev=12"));

    // Setting Heslo is refused, and so is ZmenaDelky=256; show and recover without an ID are
    // refused too. All of these are usage errors.
    const struct {
        const char* line;
        int code;
    } refused[] = {
        {"rfid set 10 Heslo=tajne --password kancl2024", ExitUsage},
        {"rfid set 10 ZmenaDelky=256 --password kancl2024", ExitUsage},
        {"rfid show", ExitUsage},
        {"rfid recover", ExitUsage},
    };
    for (const auto& c : refused) {
        DemoRun run(Words(c.line));
        EXPECT_EQ(run.code, c.code) << c.line << ": " << run.errors();
    }
}

// With the demo's jumper set the reader forgets its code table.
TEST(RfidCommands, RecoverWithTheJumper) {
    // Only the exit code is checked here.
    DemoRun run(Words("rfid recover 10 --password kancl2024"));
    EXPECT_EQ(run.code, ExitOk) << run.errors();
}

} // namespace
} // namespace vesk::cli
