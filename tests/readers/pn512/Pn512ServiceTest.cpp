/*
 * Checks the PN512 service requests against a scripted unit that answers command 12 from the
 * values map, one sub-command at a time. Each test fills values before a call, then inspects the
 * frames sent, the results parsed, or the lines the self-test writes. Removing a sub-command from
 * the map makes the unit silent for it.
 */
#include "support/ShellPeer.h"

#include "link/UnitTypes.h"
#include "readers/pn512/Pn512Service.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::AnswerMsg;
using test::Bytes;
using test::Msg;

constexpr uint8_t kPn512Unit = 7;

struct Pn512ServiceRequests : test::ShellFixture {
    test::ScriptedUnit unit;
    std::map<uint8_t, Bytes> values; // answer values by sub-command; missing: no answer

    void SetUp() override {
        ShellFixture::SetUp();
        unit.id = kPn512Unit;
        unit.type = UnitPN512;
        // Requests other than command 12 are not scripted here. A listed sub-command gets a
        // command-12 answer whose data is the sub-command byte followed by its values. An unlisted
        // one gets no answer at all.
        unit.onRequest = [this](const Bytes& m) -> std::optional<std::vector<Bytes>> {
            if (m[5] != 12)
                return std::nullopt;
            const auto v = values.find(m[6]);
            if (v == values.end())
                return std::vector<Bytes>{};
            Bytes data{m[6]};
            data.insert(data.end(), v->second.begin(), v->second.end());
            return std::vector<Bytes>{AnswerMsg(kPn512Unit, 12, data)};
        };
        attach(unit);
    }
    QStringList runSelfTest() {
        QStringList lines{QString()};
        Pn512TestLog log;
        log.append = [&](const QString& t, Pn512LogFormat) { lines.back() += t; };
        log.newLine = [&] { lines << QString(); };
        RunPn512SelfTest(ctx, kPn512Unit, log);
        return lines;
    }
};

TEST_F(Pn512ServiceRequests, OutputsGoAsOneByte) {
    values[1] = {};
    ASSERT_TRUE(Pn512SetOutputs(ctx, kPn512Unit, Pn512RedLed | Pn512D1, kPn512ButtonWaitMs));
    // RedLed and D1 combine into 0x09, sent as the single byte after sub-command 1.
    EXPECT_EQ(sentWithCommand(1, 12).back(), Msg({1, kPn512Unit, 255, 9, 0, 12, 1, 0x09, 0}));
    values.erase(1);
    EXPECT_FALSE(Pn512SetOutputs(ctx, kPn512Unit, 0, kPn512ButtonWaitMs));
    EXPECT_EQ(ui.messageTexts().join('|'), QStringLiteral("Nepodařilo se odeslat požadavek"));
}

TEST_F(Pn512ServiceRequests, PinAnswersAreClampedToWhatArrived) {
    values[2] = {0x81, 0x14};
    const std::optional<Pn512Pins> pins = Pn512ReadPins(ctx, kPn512Unit, kPn512PollWaitMs);
    ASSERT_TRUE(pins);
    EXPECT_EQ(pins->outputs, 0x81);
    EXPECT_EQ(pins->inputs, 0x14);
    // Only one value arrives, so there is no inputs byte and the read gives no result.
    values[2] = {0x81}; // one value short
    EXPECT_FALSE(Pn512ReadPins(ctx, kPn512Unit, kPn512PollWaitMs, false));
}

TEST_F(Pn512ServiceRequests, SelfTestLinesFromTheAnswers) {
    const struct {
        Bytes version;
        std::vector<QString> lines;
    } cases[] = {
        {{0x82, 64, 0},
         {QStringLiteral("Verze PN512 = 0x82 [OK]"), QStringLiteral("Délka selftestu = 64 [OK]"),
          QStringLiteral("Výsledek selftestu = 0 [OK]")}},
        {{0x80, 63, 2},
         {QStringLiteral("Verze PN512 = 0x80 [Chyba]"), QStringLiteral("Délka selftestu = 63 [Chyba]"),
          QStringLiteral("Výsledek selftestu = 2 [Chyba]")}},
    };
    for (const auto& c : cases) {
        // Sub-command 4 supplies version, self-test length and result; the others answer empty and
        // pins read as zero. So the D1/TX link is never seen, and the piezo check fails because
        // the question is answered No.
        values = {{4, c.version}, {3, {}}, {5, {}}, {1, {}}, {2, {0, 0}}};
        ui.answers = {Answer::No};
        const QStringList lines = runSelfTest();
        for (const QString& line : c.lines)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Piezo [Selhalo]")));
        EXPECT_TRUE(lines.contains(QStringLiteral("LED1 R v klidu [OK]")));
        EXPECT_TRUE(lines.contains(QStringLiteral("Spojte D1/TX a BEEP : ..........[Selhalo]")))
            << lines.join('\n').toStdString();
    }
    values.erase(4);
    // With sub-command 4 unanswered, the log shows the failed request in angle brackets.
    EXPECT_TRUE(runSelfTest().contains(QStringLiteral("<Nepodařilo se odeslat požadavek>")));
}

TEST(Pn512ResultLines, HelpStepOfALine) {
    // The step is the text before the ' = ', ' : ' or ' [' that follows it. A line with none of
    // these only loses its leading '<' and keeps the trailing '>'.
    EXPECT_EQ(Pn512ResultStep(QStringLiteral("Verze PN512 = 0x82 [OK]")), QStringLiteral("Verze PN512"));
    EXPECT_EQ(Pn512ResultStep(QStringLiteral("Spojte D1/TX a BEEP : [OK]")),
              QStringLiteral("Spojte D1/TX a BEEP"));
    EXPECT_EQ(Pn512ResultStep(QStringLiteral("<Nepodařilo se odeslat požadavek>")),
              QStringLiteral("Nepodařilo se odeslat požadavek>"));
    EXPECT_EQ(Pn512ResultStep(QStringLiteral("Piezo [OK]")), QStringLiteral("Piezo"));
}

} // namespace
} // namespace vesk
