/*
 * Tests FastSearch and ReadUnit against a scripted peer on a simulated wire, checking what lands
 * in the unit list, which messages the user sees and how the progress gauge ends. FastSearchTest
 * wraps the wire's write handler: scan frames are captured and answered from the found list, and
 * every other frame falls through to the handler the fixture had before. VersionCheck wraps the
 * peer's message handler the same way for two message kinds addressed to unit 5. Each test sets
 * the fixture's fields before calling the operation, because the handlers read them only when a
 * frame arrives.
 */
#include "support/ShellPeer.h"

#include "shell/ShellOperations.h"
#include "link/UnitTypes.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::AnswerMsg;
using test::Bytes;

// The configurator's own scan as the tests script it: the type answers of the units it finds,
// progress replies 27, and what it does at the end.
struct FastSearchTest : test::ShellFixture {
    // Units the scripted scan reports, in order. Each answer carries the type code as two bytes,
    // low byte first.
    std::vector<std::pair<uint8_t, int>> found; // ID, type
    // When false, no closing progress reply is sent, so the search has to end by running out its
    // wait.
    bool endWithProgress = true;
    // Every scan frame written, including a closing one whose third byte is 0.
    std::vector<Bytes> scans;

    void SetUp() override {
        ShellFixture::SetUp();
        // Kept so that frames other than scans still get the fixture's scripted replies; replacing
        // the handler without it would leave them unanswered.
        auto inner = wire->onWrite;
        wire->onWrite = [this, inner](const Bytes& f) {
            if (!f.empty() && f[0] == 25) {
                scans.push_back(f);
                // A third byte of 0 is the closing scan (see StopEndsTheScan), so no answers are
                // scripted for it.
                if (f[2] == 0)
                    return;
                // Answers are spaced 12 apart starting at 10. With three units they arrive at 10,
                // 22 and 34, and the closing reply comes at 46 + 200 = 246.
                int at = 10;
                for (const auto& [id, type] : found) {
                    peer->unitSends(
                        AnswerMsg(id, 10, {static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8)}), at);
                    wire->deliverAfter(at, {7}); // the configurator announces each answer
                    at += 12;
                }
                if (endWithProgress)
                    wire->deliverAfter(at + 200, {27, f[3], 0});
                return;
            }
            inner(f);
        };
        // The progress window is open before the search starts, so the tests can check that the
        // search hides it again.
        ui.progress().show();
    }
};

// Type 12 is not a handled type, so unit 7 answers but is left out of the list. The gauge maximum
// 254 is 255 − 1, the upper bound less the lower, and the gauge ends at that position.
TEST_F(FastSearchTest, ListsTheHandledTypesOnly) {
    found = {{5, UnitRfidReader}, {7, 12}, {9, UnitRfidReader}};
    EXPECT_TRUE(FastSearch(ctx, 1, 255));
    EXPECT_EQ(ctx.units.lines(), (QStringList{"5 Čtečka RFID", "9 Čtečka RFID"}));
    EXPECT_EQ(scans.front(), (Bytes{25, 4, 1, 255}));
    EXPECT_TRUE(wrote({0, 2}) && wrote({5, 3, 255}));
    EXPECT_TRUE(wrote({8, 2}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(ui.progress_.shown());
    EXPECT_EQ(ui.progress_.captions.front(), QStringLiteral("Získávám seznam"));
    EXPECT_EQ(ui.progress_.maximum(Gauge::Main), 254);
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 254);
}

// No closing reply comes, so the search waits out its silence. The clock must move at least 3000
// and less than 3600 past the start. The call returns false, yet the unit that answered before the
// silence stays listed.
TEST_F(FastSearchTest, SilenceOfMoreThanThreeSecondsKeepsWhatWasFound) {
    found = {{3, UnitRT37}};
    endWithProgress = false;
    const int64_t start = clock.nowMs();
    EXPECT_FALSE(FastSearch(ctx, 1, 255));
    EXPECT_EQ(ctx.units.lines(), QStringList{"3 Čtečka RT37"});
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral(
                  "Došlo k chybě při hledání, seznam nemusí být úplný, zkuste hledání zopakovat")});
    EXPECT_GE(clock.nowMs() - start, 3000);
    EXPECT_LT(clock.nowMs() - start, 3600);
}

// Every scan frame is answered after 1 with the bytes 17, 0 instead of the scripted answers. The
// search must report this once under the title Chyba and leave the bus flagged.
TEST_F(FastSearchTest, ShortOnLineDEndsTheSearch) {
    auto inner = wire->onWrite;
    wire->onWrite = [this, inner](const Bytes& f) {
        if (!f.empty() && f[0] == 25)
            wire->deliverAfter(1, {17, 0});
        else
            inner(f);
    };
    EXPECT_FALSE(FastSearch(ctx, 1, 255));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Zkrat na lince D"));
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Chyba"));
    EXPECT_TRUE(ctx.bus.ShortOnLineD());
}

// Stopping after the second gauge position lets only the first unit in. The search still returns
// true, and the last frame written is the closing scan with zeros.
TEST_F(FastSearchTest, StopEndsTheScan) {
    found = {{5, UnitRfidReader}, {9, UnitRfidReader}};
    ui.progress_.stopAfterPositions(2); // the gauge is set to 0 first, then moves to the first unit
    EXPECT_TRUE(FastSearch(ctx, 1, 255));
    EXPECT_EQ(scans.back(), (Bytes{25, 4, 0, 0}));
    EXPECT_EQ(ctx.units.size(), 1u);
}

// Without the peer's reply to command 0, the search fails before any scan frame is written.
TEST_F(FastSearchTest, ConfiguratorThatDoesNotResetIsReported) {
    peer->commandReplies.erase(0);
    EXPECT_FALSE(FastSearch(ctx, 1, 255));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("USB konfigurátor neodpovídá, zkuste to znovu")});
    EXPECT_TRUE(scans.empty());
}

// The version check of a controller read.
struct VersionCheck : test::ShellFixture {
    test::ScriptedUnit unit;
    // Version bytes sent in reply to message kind 20. The default raises no warning, and an empty
    // vector makes the unit send no reply at all.
    Bytes version{1, 12, 8, 13};
    void SetUp() override {
        ShellFixture::SetUp();
        unit.type = UnitArdel2015;
        attach(unit);
        auto inner = peer->onMessage;
        peer->onMessage = [this, inner](const Bytes& m) {
            // A message starting with 1 whose sixth byte is 20 is answered from unit 5 with kind
            // 21 carrying the version. A sixth byte of 28 gets a 4 followed by the four letters of
            // Vrat.
            if (m[0] == 1 && m[5] == 20) {
                if (!version.empty())
                    peer->unitSends(AnswerMsg(5, 21, version));
                return;
            }
            if (m[0] == 1 && m[5] == 28) {
                peer->unitSends(AnswerMsg(5, 28, {4, 'V', 'r', 'a', 't'}));
                return;
            }
            inner(m);
        };
        // Both reading options start off; ControllerPartsWithoutAReaderAreNotRead turns cards back
        // on to reach the refusal.
        ctx.options.cards = ctx.options.config = false;
        // Index 0 of the unit list is ID 5, which is why every call reads index 0 and every reply
        // comes from unit 5.
        ctx.units.appendFoundUnit(5, UnitArdel2015);
        ui.progress().show();
    }
};

TEST_F(VersionCheck, FirmwareBeforeThe13thOfAugust2012IsIncompatible) {
    struct Case {
        Bytes version;
        bool warned;
    };
    // The first case equals the fixture default and raises no warning; the two earlier versions
    // do. Messages are cleared per case, so each check sees only its own read.
    const Case cases[] = {{{1, 12, 8, 13}, false}, {{1, 12, 8, 12}, true}, {{1, 11, 12, 31}, true}};
    for (const Case& c : cases) {
        ui.messages.clear();
        version = c.version;
        EXPECT_TRUE(ReadUnit(ctx, 0));
        const QString warning =
            QStringLiteral("Nekompatibilní verze firmware zařízení č.5!\r\nJsou možná dvě "
                           "řešení:\r\na) Použijte starší ovládací program\r\nb) Proveďte "
                           "upgrade firmwaru na verzi 13.8.2012 a novější");
        EXPECT_EQ(ui.messageTexts().contains(warning), c.warned);
    }
    // The name reply is answered on every pass, so the unit ends up named from it.
    EXPECT_EQ(ctx.units[0].name, QStringLiteral("Vrat"));
}

// With no version reply the read still succeeds, and its only message says support is assumed.
TEST_F(VersionCheck, UnknownVersionIsAssumedSupported) {
    version.clear();
    EXPECT_TRUE(ReadUnit(ctx, 0));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Chyba"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Selhalo zjištění verze. Nemohu zjistit, je-li zařízení "
                                                  "podporováno, předpokládám že ano."));
}

// Turning cards on makes the read fail with a notice naming unit 5. It is checked as the last
// message because others may come before it.
TEST_F(VersionCheck, ControllerPartsWithoutAReaderAreNotRead) {
    ctx.options.cards = true;
    EXPECT_FALSE(ReadUnit(ctx, 0));
    EXPECT_EQ(ui.messageTexts().last(),
              QStringLiteral("Zařízení 5: čtení karet zatím není k dispozici, nebylo načteno."));
}

} // namespace
} // namespace vesk
