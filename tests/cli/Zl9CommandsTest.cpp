/*
 * Tests the zl9 commands against the demo's ZL9 unit, ID 12, run through DemoRun. zl9Line picks
 * one key=value line out of the printed output, so checks don't depend on line order. Show and set
 * must mask Heslo and Code, and bad words must end in ExitUsage with no output. A unit of another
 * type is refused with ExitFailed.
 */
#include "cli/Cli.h"
#include "cli/DemoRun.h"

#include <gtest/gtest.h>

namespace vesk::cli {
namespace {

using test::DemoRun;
using test::Words;

// Returns the first line that starts with the key followed by '=', or an empty QString when none
// does; the '=' keeps a key from matching a longer key that begins with it.
QString zl9Line(const QStringList& lines, const char* key) {
    for (const QString& line : lines)
        if (line.startsWith(QString::fromLatin1(key) + u'='))
            return line;
    return {};
}

TEST(Zl9Commands, ShowSetAndReadBackWithoutPrintingSecrets) {
    DemoRun show(Words("zl9 show 12"));
    ASSERT_EQ(show.code, ExitOk) << show.errors();
    const QStringList shown = show.lines();
    EXPECT_EQ(shown.mid(0, 3), (QStringList{"ID=12", "Oznamovat=1", "CasRele1=30"}));
    EXPECT_EQ(zl9Line(shown, "Heslo"), "Heslo=********");
    EXPECT_EQ(zl9Line(shown, "Code"), "Code=********");
    EXPECT_EQ(zl9Line(shown, "TextAlarmu"), "TextAlarmu=Alarm ZL9!");
    // Show must also write nothing containing tamprel to the error stream.
    EXPECT_EQ(show.errors().find("tamprel"), std::string::npos);

    // CasRele2 takes 65535, and Code is given as six hex bytes.
    DemoRun set(Words("zl9 set 12 ReleCode=52 Code=0102FF040506 DID-VirtualCall2=3003 CasRele2=65535"));
    ASSERT_EQ(set.code, ExitOk) << set.errors();
    const QStringList back = set.lines();
    EXPECT_EQ(zl9Line(back, "ReleCode"), "ReleCode=52");
    EXPECT_EQ(zl9Line(back, "DID-VirtualCall2"), "DID-VirtualCall2=3003");
    EXPECT_EQ(zl9Line(back, "CasRele2"), "CasRele2=65535");
    EXPECT_EQ(zl9Line(back, "Code"), "Code=********");
    // The new code must appear nowhere in the set output, not even on a line other than Code.
    EXPECT_EQ(set.lines().join('\n').indexOf("0102FF040506"), -1);
}

TEST(Zl9Commands, RefusesBadWordsBeforeTouchingTheBus) {
    const struct {
        const char* words;
        const char* error;
    } cases[] = {
        {"zl9 set 12 Heslo=abc", "Heslo se na příkazové řádce nenastavuje"},
        {"zl9 set 12 ID=255", "Chybně zadané ID (1-254)"},
        {"zl9 set 12 ReleCode=256", "Chyba - ReleCode (0-255)"},
        {"zl9 set 12 Code=12", "Chyba - Code (6 bajtů hex)"},
        {"zl9 set 12 Zprava1=0102030A", "Chyba Zpráva 1 (délka)"},
        {"zl9 show", "Použití: veskctl zl9"},
        {"zl9 frob 12", "Použití: veskctl zl9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        DemoRun run(Words(c.words));
        EXPECT_EQ(run.code, ExitUsage);
        // Each case fails before anything is printed, so lines() stays empty and only the message
        // tells the cases apart.
        EXPECT_TRUE(run.lines().isEmpty());
        EXPECT_NE(run.errors().find(c.error), std::string::npos) << run.errors();
    }
}

TEST(Zl9Commands, AnotherTypeIsRefused) {
    // Unit 14 exists but is not a ZL9, so this is ExitFailed rather than a usage error.
    DemoRun run(Words("zl9 show 14"));
    EXPECT_EQ(run.code, ExitFailed);
    EXPECT_NE(run.errors().find("Zařízení není typ ZL9"), std::string::npos) << run.errors();
}

} // namespace
} // namespace vesk::cli
