#include "sim/LoginTestSupport.h"

#include "link/UnitTypes.h"

namespace vesk::test {
namespace {

TEST(Rt37Firmware, AnswersItsNineBytesAndKeepsSilentAtTheRest) {
    LoginHarness h;
    h.installation->addFactoryUnit(14, UnitRT37, "RT37");
    // No password: configuration mode opens at once.
    EXPECT_EQ(*h.send(request(14, 1, {0x55, 0xAA}), 7, 7), withCheck({7, 255, 14, 7, 0, 7}));
    // The factory settings: notify 7, bounce 50, sounds 17 and 4.
    EXPECT_EQ(*h.send(request(14, 4, {0, 0, 9}), 7, 7),
              withCheck({7, 255, 14, 19, 0, 4, 0, 0, 9, 14, 7, 50, 0, 0, 0, 17, 4, 0}));

    const struct {
        const char* name;
        Bytes message;
        uint8_t x;
    } silent[] = {
        {"FLASH read", request(14, 15, {0, 0, 8}), 7},
        {"FLASH write", request(14, 14, {0, 0, 1, 9}), 0},
        {"memory read", request(14, 27, {0, 0, 0, 0, 8}), 7},
        {"record read", request(14, 23, {0, 0, 0, 0, 8}), 7},
        {"configuration block", request(14, 40, {0, 0, 1, 9}), 0},
        {"access recovery", request(14, 46), 7},
        {"challenge", shortCommand(14, 3, 0), 2},
        {"level", shortCommand(14, 5, 5), 2},
        {"memory size", shortCommand(14, 11, 0), 2},
    };
    h.installation->unit(14)->setJumper(true);
    for (const auto& c : silent) {
        SCOPED_TRACE(c.name);
        h.write(busFrame(c.x, c.message));
        EXPECT_FALSE(h.awaitMessage(7, 200));
    }
    EXPECT_EQ(h.installation->unit(14)->stats().ignored, static_cast<int>(std::size(silent)));
}

TEST(Rt37Firmware, NineByteWriteInTwoBlocksMovesItAndRestartAnswersAtTheNewId) {
    LoginHarness h;
    h.installation->addFactoryUnit(14, UnitRT37);
    ASSERT_TRUE(h.send(request(14, 1, {0x55, 0xAA}), 7, 7));
    // As the PC writes 9 bytes in 8-byte blocks: the first block to the old ID, the rest to the
    // ID that its byte 0 gives, each with a full 8-byte data field.
    EXPECT_EQ(*h.send(request(14, 3, {0, 0, 8, 21, 2, 20, 7, 30, 10, 17, 4}), 7, 0),
              withCheck({7, 255, 14, 7, 0, 7}));
    EXPECT_EQ(*h.send(request(21, 3, {8, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0}), 7, 0),
              withCheck({7, 255, 21, 7, 0, 7}));
    EXPECT_EQ(h.installation->unit(21)->eeprom(), (Bytes{21, 2, 20, 7, 30, 10, 17, 4, 2}));
    EXPECT_FALSE(h.send(request(14, 9), 7, 7, 200));
    EXPECT_EQ(*h.send(request(21, 11), 7, 7), withCheck({7, 255, 21, 7, 0, 7}));
    EXPECT_FALSE(h.installation->unit(21)->inConfigMode());
}

TEST(Rt37Firmware, NewIdByCommandOnlyWithTheProgrammingJumper) {
    LoginHarness h;
    sim::UnitFirmware& rt37 = h.installation->addFactoryUnit(14, UnitRT37);
    // As the reader windows do it: configuration mode, then [1, old, 255, 8, 0, 24, new, check].
    ASSERT_TRUE(h.send(request(14, 1, {0x55, 0xAA}), 7, 7));
    EXPECT_FALSE(h.send(request(14, 24, {30}), 7, 7, 1000));
    rt37.setJumper(true);
    EXPECT_EQ(*h.send(request(14, 24, {30}), 7, 7, 1000), withCheck({7, 255, 14, 7, 0, 7}));
    EXPECT_EQ(*h.send(request(30, 9), 7, 7), withCheck({7, 255, 30, 9, 0, 10, 47, 0}));
    EXPECT_EQ(rt37.eeprom()[0], 30);
}

} // namespace
} // namespace vesk::test
