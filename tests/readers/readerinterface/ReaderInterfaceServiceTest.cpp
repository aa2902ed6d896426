/*
 * Checks the reader-interface service calls against a scripted unit on the shell fixture's bus,
 * looking at the messages sent and the results returned. The scripted unit answers only service
 * requests, which carry command 12 in byte 5. It echoes the sub-command from byte 6 and appends
 * serviceAnswer, so each test sets serviceAnswer to the values the unit should report.
 */
#include "support/ShellPeer.h"

#include "link/UnitTypes.h"
#include "readers/readerinterface/ReaderInterfaceService.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::AnswerMsg;
using test::Bytes;
using test::Msg;

constexpr uint8_t U = 5;

struct ReaderInterfaceService : test::ShellFixture {
    test::ScriptedUnit unit;
    Bytes serviceAnswer; // what follows the sub-command in the answer to a service request

    void SetUp() override {
        ShellFixture::SetUp();
        unit.id = U;
        unit.type = UnitReaderInterface;
        unit.onRequest = [this](const Bytes& m) -> std::optional<std::vector<Bytes>> {
            if (m[5] != 12)
                return std::nullopt;
            Bytes data{m[6]};
            data.insert(data.end(), serviceAnswer.begin(), serviceAnswer.end());
            return std::vector<Bytes>{AnswerMsg(U, 12, data)};
        };
        attach(unit);
    }
};

TEST_F(ReaderInterfaceService, RelayGoesWithoutConfigurationMode) {
    ASSERT_TRUE(SwitchRelay(ctx, U));
    // The relay goes out as a single message, with no configuration-mode request before it.
    EXPECT_EQ(sent(), std::vector<Bytes>{Msg({3, U, 255, 8, 128, 128, 1, 0})});
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReaderInterfaceService, PinTestAnswers) {
    const struct {
        Bytes values; // pin, result, other pin
        std::optional<QString> text;
    } cases[] = {
        {{4, 3, 7}, QStringLiteral("Vývod 4 má zkrat na vývod 7")},
        {{0, 0, 0}, QStringLiteral("Výsledek testu OK")},
        {{12, 6, 0}, QStringLiteral("Vývod 12 má svod na zem přes rezistor")},
        {{4, 7, 7}, std::nullopt}, // a result the program does not know leaves the label
        {{4, 3}, std::nullopt},    // an answer cut short says nothing
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        serviceAnswer = c.values;
        EXPECT_EQ(RunPinTest(ctx, U), c.text) << c.values.size();
    }
    // The pin test is sub-command 3 of service command 12.
    EXPECT_EQ(sentWithCommand(1, 12).front(), Msg({1, U, 255, 8, 0, 12, 3, 0}));
    EXPECT_EQ(sentWithCommand(1, 1).size(), std::size(cases)); // configuration mode before each
}

TEST_F(ReaderInterfaceService, SerialTestNeedsItsValue) {
    serviceAnswer = {0};
    EXPECT_EQ(RunSerialTest(ctx, U, SerialPort::FiveVolt), QStringLiteral("OK"));
    // The 5 V port is sub-command 4 and RS-232 is sub-command 5. A value of 0 reads as OK, while 1
    // or no value reads as Chyba.
    EXPECT_EQ(sentWithCommand(1, 12).back(), Msg({1, U, 255, 8, 0, 12, 4, 0}));
    serviceAnswer = {1};
    EXPECT_EQ(RunSerialTest(ctx, U, SerialPort::RS232), QStringLiteral("Chyba"));
    EXPECT_EQ(sentWithCommand(1, 12).back(), Msg({1, U, 255, 8, 0, 12, 5, 0}));
    serviceAnswer = {};
    EXPECT_EQ(RunSerialTest(ctx, U, SerialPort::RS232), QStringLiteral("Chyba"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReaderInterfaceService, UnansweredRequestIsReported) {
    // Answering a service request with no message makes both calls fail and show the same message,
    // which RunPinTest also returns as its text.
    unit.onRequest = [](const Bytes& m) -> std::optional<std::vector<Bytes>> {
        if (m[5] == 12)
            return std::vector<Bytes>{};
        return std::nullopt;
    };
    EXPECT_EQ(RunPinTest(ctx, U), QStringLiteral("Nepodařilo se odeslat požadavek"));
    EXPECT_FALSE(RunPiezoTest(ctx, U));
    EXPECT_EQ(ui.messageTexts(), QStringList(2, QStringLiteral("Nepodařilo se odeslat požadavek")));
}

} // namespace
} // namespace vesk
