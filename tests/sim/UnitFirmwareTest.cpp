/*
 * Tests the firmware that every simulated unit shares, through SimHarness. Each test adds units to
 * an Installation, wraps type-1 requests built by request() in bus frames, and collects answers
 * with awaitMessage, which keeps polling and acknowledging as the configurator expects.
 * UnitFixture works on a factory PN512 at ID 7, and ControllerFixture works on a plain controller
 * at ID 1 that is already logged in. The tests cover configuration mode, memory transfers, ID
 * changes, access recovery, restart, the clock and the configuration timeout.
 */
#include "sim/SimHarness.h"

#include "cipher/FactorySettings.h"
#include "link/UnitTypes.h"
#include "sim/ArdelV1BusFirmware.h"

#include <numeric>

namespace vesk::test {
namespace {

using sim::Installation;
using sim::UnitFirmware;

// A request of type 1 from the PC: [1, unit, 255, N, seq, command, data..., check].
Bytes request(uint8_t unit, uint8_t command, const Bytes& data = {}, uint8_t seq = 0) {
    // N counts the 6 header bytes, the data and the check byte: request(7, 20) is {1, 7, 255, 7,
    // 0, 20} plus the check 34, from 290 mod 256.
    Bytes m{1, unit, 255, static_cast<uint8_t>(data.size() + 7), seq, command};
    m.insert(m.end(), data.begin(), data.end());
    return withCheck(m);
}

Bytes login(uint8_t unit, const QByteArray& password) {
    Bytes data{0x55, 0xAA};
    data.insert(data.end(), password.begin(), password.end());
    data.push_back(0);
    return request(unit, 1, data);
}

struct UnitFixture : ::testing::Test {
    SimHarness h;
    UnitFirmware* unit = nullptr;

    void SetUp() override { unit = &h.installation->addFactoryUnit(7, UnitPN512, "Vestibul"); }

    // Sends a request and returns the unit's next answer (type 7), if any.
    std::optional<Bytes> ask(const Bytes& msg, uint8_t x = 7, int ms = 300) {
        h.write(busFrame(x, msg));
        return h.awaitMessage(7, ms);
    }
    void enterConfig() {
        const auto a = ask(login(7, FactorySettings::current().password.toLatin1()));
        ASSERT_TRUE(a);
        ASSERT_EQ((*a)[5], 7);
    }
};

TEST_F(UnitFixture, ConfigurationModeNeedsTheUnitsPassword) {
    // Without a password the unit answers 61 at index 5 instead of the 7 that accepts; a wrong
    // password gets the same 61.
    const auto plain = ask(request(7, 1, {0x55, 0xAA}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, withCheck({7, 255, 7, 7, 0, 61}));
    const auto wrong = ask(login(7, "nic"));
    ASSERT_TRUE(wrong);
    EXPECT_EQ((*wrong)[5], 61);
    EXPECT_FALSE(unit->inConfigMode());
    enterConfig();
    EXPECT_TRUE(unit->inConfigMode());
    // Once in, the plain form is enough until the unit leaves.
    EXPECT_EQ((*ask(request(7, 1, {0x55, 0xAA})))[5], 7);
    // Command 2 leaves configuration mode, after which the plain form is refused again.
    EXPECT_EQ((*ask(request(7, 2)))[5], 7);
    EXPECT_FALSE(unit->inConfigMode());
    EXPECT_EQ((*ask(request(7, 1, {0x55, 0xAA})))[5], 61);
}

TEST_F(UnitFixture, JumperOpensConfigurationModeWithoutPassword) {
    unit->setJumper(true);
    EXPECT_EQ((*ask(request(7, 1, {0x55, 0xAA})))[5], 7);
}

TEST_F(UnitFixture, FlashBlockReadRepeatsAddressAndSequence) {
    // The PN512 keeps its password from FLASH 0x188 on: only the bytes before it are numbered.
    std::iota(unit->flash().begin(), unit->flash().begin() + 0x180, uint8_t{0});
    // Outside configuration mode the memory stays shut.
    EXPECT_FALSE(ask(request(7, 15, {0x20, 0x01, 32}, 9)));
    enterConfig();
    // Address 0x0120 comes low byte first, followed by a count of 32 and sequence 9, which the
    // answer repeats. Its length 42 is 9 bytes before the data, 32 data bytes and the check.
    const auto a = ask(request(7, 15, {0x20, 0x01, 32}, 9));
    ASSERT_TRUE(a);
    Bytes expected{7, 255, 7, 42, 9, 15, 0x20, 0x01, 32};
    for (int i = 0; i < 32; ++i)
        expected.push_back(static_cast<uint8_t>(0x20 + i)); // FLASH[0x120 + i]
    EXPECT_EQ(*a, withCheck(expected));
}

TEST_F(UnitFixture, ReadsPastTheImageGiveErasedBytes) {
    enterConfig();
    // 16 bytes from 0x01D8: the 8 up to 0x1DF are zero in the factory image, and the 8 from 0x1E0
    // on read as 0xFF.
    const auto a = ask(request(7, 15, {0xD8, 0x01, 16}));
    ASSERT_TRUE(a);
    Bytes expected(8, 0);      // FLASH 0x1D8..0x1DF
    expected.resize(16, 0xFF); // nothing past 0x1E0 (480 bytes)
    EXPECT_EQ(Bytes(a->begin() + 9, a->end() - 1), expected);
}

TEST_F(UnitFixture, FlashWriteAnswersWithTheTypesCodeAndEmptyWriteCloses) {
    enterConfig();
    const Bytes data{1, 2, 3, 4};
    Bytes body{0x10, 0x00, 4};
    body.insert(body.end(), data.begin(), data.end());
    // Sent with X = 0; the answer carries 14, the write command's own code, instead of 7.
    const auto a = ask(request(7, 14, body), 0);
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[5], 14);
    EXPECT_EQ(Bytes(unit->flash().begin() + 0x10, unit->flash().begin() + 0x14), data);
    // A zero-length write at 0x01DF with sequence 2 is answered the same way and echoes the
    // sequence at index 4.
    const auto end = ask(request(7, 14, {0xDF, 0x01, 0}, 2), 0);
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)[5], 14);
    EXPECT_EQ((*end)[4], 2);
}

TEST_F(UnitFixture, VersionNameAndType) {
    const auto version = ask(request(7, 20));
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, withCheck({7, 255, 7, 11, 0, 21, 1, 23, 11, 20})); // 20.11.2023
    const auto name = ask(request(7, 28));
    ASSERT_TRUE(name);
    // The length 16 counts the 7 bytes before the name, its 8 letters and the check.
    EXPECT_EQ(*name, withCheck({7, 255, 7, 16, 0, 28, 8, 'V', 'e', 's', 't', 'i', 'b', 'u', 'l'}));
    const auto type = ask(request(7, 9));
    ASSERT_TRUE(type);
    EXPECT_EQ((*type)[6], UnitPN512);
}

TEST(UnitVersion, PreambleAnswersAndMissingVersionSupport) {
    SimHarness h;
    sim::UnitSetup setup;
    setup.id = 3;
    setup.type = 12;
    setup.version = QDate(2012, 8, 13);
    // versionPreamble = 2 makes unit 3 send two messages with code 20 before the version itself,
    // which has code 21.
    setup.versionPreamble = 2;
    h.installation->add(setup);
    setup.id = 4;
    // Unit 4 is added with no version at all and answers the version request with code 0.
    setup.version.reset();
    h.installation->add(setup);

    h.write(busFrame(7, request(3, 20)));
    std::vector<int> codes;
    while (auto m = h.awaitMessage(7, 200))
        codes.push_back((*m)[5]);
    EXPECT_EQ(codes, (std::vector<int>{20, 20, 21}));

    h.write(busFrame(7, request(4, 20)));
    const auto none = h.awaitMessage(7);
    ASSERT_TRUE(none);
    EXPECT_EQ((*none)[5], 0);
}

TEST(UnitEeprom, WriteToByteZeroMovesTheUnitToItsNewId) {
    SimHarness h;
    UnitFirmware& rt37 = h.installation->addFactoryUnit(5, UnitRT37);
    const auto ask = [&](const Bytes& msg, uint8_t x = 7) {
        h.write(busFrame(x, msg));
        return h.awaitMessage(7);
    };
    EXPECT_EQ((*ask(request(5, 1, {0x55, 0xAA})))[5], 7); // no password on an RT37
    // Eight bytes at address 0 with 7 as byte 0: an RT37 takes the new ID at once, confirms from
    // the old ID 5, and no longer answers there.
    const auto first = ask(request(5, 3, {0, 0, 8, 7, 9, 50, 0, 0, 0, 17, 4}), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[2], 5); // confirmed from the old ID
    EXPECT_EQ(rt37.id(), 7);
    EXPECT_FALSE(ask(request(5, 9)));
    // One byte at address 8, still sent with a full 8-byte data field; the EEPROM ends up as 9
    // bytes.
    const auto second = ask(request(7, 3, {8, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0}), 0);
    ASSERT_TRUE(second);
    EXPECT_EQ(rt37.eeprom(), (Bytes{7, 9, 50, 0, 0, 0, 17, 4, 2}));
    const auto read = ask(request(7, 4, {0, 0, 9}));
    ASSERT_TRUE(read);
    // Length 19: 9 bytes before the data, 9 EEPROM bytes and the check.
    EXPECT_EQ(*read, withCheck({7, 255, 7, 19, 0, 4, 0, 0, 9, 7, 9, 50, 0, 0, 0, 17, 4, 2}));
}

TEST(UnitIdChange, ControllerWithoutJumperReaderOnlyWithIt) {
    SimHarness h;
    UnitFirmware& ardel = h.installation->addFactoryUnit(2, UnitArdelV1);
    UnitFirmware& reader = h.installation->addFactoryUnit(9, UnitRfidReader);
    // Command 24 with new ID 30: the version 1 controller answers from ID 2 without any jumper.
    h.write(busFrame(7, request(2, 24, {30})));
    const auto a = h.awaitMessage(7);
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[2], 2);
    EXPECT_EQ((*a)[5], 7);
    EXPECT_EQ(ardel.id(), 30);
    // The version 1 controller keeps its ID in its configuration block.
    EXPECT_EQ(static_cast<sim::ArdelV1BusFirmware&>(ardel).controller()->config[0], 30);

    h.write(busFrame(7, request(9, 24, {31})));
    // The RFID reader ignores the same command until its jumper is set.
    EXPECT_FALSE(h.awaitMessage(7));
    reader.setJumper(true);
    h.write(busFrame(7, request(9, 24, {31})));
    EXPECT_TRUE(h.awaitMessage(7));
    EXPECT_EQ(reader.id(), 31);
}

TEST(UnitAccess, ClearAccessWithTheJumperRestoresFactoryPasswordAndTable) {
    SimHarness h;
    UnitFirmware& reader = h.installation->addFactoryUnit(9, UnitRfidReader);
    reader.setPassword("tajne");
    // Filling FLASH with 0x11 first shows that the code table at its start is rewritten, not left
    // in place.
    std::fill(reader.flash().begin(), reader.flash().end(), uint8_t{0x11});
    reader.setJumper(true);
    h.write(busFrame(7, request(9, 1, {0x55, 0xAA})));
    ASSERT_TRUE(h.awaitMessage(7));
    h.write(busFrame(7, request(9, 46)));
    const auto a = h.awaitMessage(7);
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[5], 7);
    EXPECT_EQ(reader.password(), FactorySettings::current().password.toLatin1());
    const CodeTable& table = FactorySettings::current().codeTable;
    EXPECT_TRUE(std::equal(table.begin(), table.end(), reader.flash().begin()));
}

TEST(UnitRestart, AnswersThenStaysSilentWhileRestarting) {
    SimHarness h;
    UnitFirmware& rt37 = h.installation->addFactoryUnit(5, UnitRT37);
    h.write(busFrame(7, request(5, 1, {0x55, 0xAA})));
    ASSERT_TRUE(h.awaitMessage(7));
    h.write(busFrame(7, request(5, 11)));
    // Command 11 is answered within 100 ms and ends configuration mode.
    ASSERT_TRUE(h.awaitMessage(7, 100));
    EXPECT_FALSE(rt37.inConfigMode());
    h.write(busFrame(7, request(5, 9)));
    // The restart is still under way, so there is no answer within 50 ms.
    EXPECT_FALSE(h.awaitMessage(7, 50));
    // Lets 200 ms of virtual time pass so the restart completes.
    h.readFor(200);
    h.write(busFrame(7, request(5, 9)));
    EXPECT_TRUE(h.awaitMessage(7));
    EXPECT_EQ(rt37.stats().restarts, 1);
}

struct ControllerFixture : ::testing::Test {
    SimHarness h;
    UnitFirmware* ardel = nullptr;
    void SetUp() override {
        h.installation->clockStart = QDateTime(QDate(2024, 5, 5), QTime(23, 59, 58)); // a Sunday
        ardel = &addPlainController(*h.installation, 1);
        h.write(busFrame(7, login(1, FactorySettings::current().password.toLatin1())));
        ASSERT_TRUE(h.awaitMessage(7));
    }
    // type picks which bus message type awaitMessage waits for; the clock test needs 15.
    std::optional<Bytes> ask(const Bytes& msg, uint8_t x = 7, uint8_t type = 7) {
        h.write(busFrame(x, msg));
        return h.awaitMessage(type);
    }
};

TEST_F(ControllerFixture, Memory32WriteReadAndPageCommit) {
    // Address bytes 0x00, 0x04, 0x00, 0x00, then a count of 32 and the data; the same address with
    // a count of 0 commits the page.
    Bytes piece{0x00, 0x04, 0x00, 0x00, 32};
    for (int i = 0; i < 32; ++i)
        piece.push_back(static_cast<uint8_t>(i * 3));
    const auto w = ask(request(1, 26, piece), 0);
    ASSERT_TRUE(w);
    EXPECT_EQ((*w)[5], 7);
    const auto commit = ask(request(1, 26, {0x00, 0x04, 0x00, 0x00, 0}), 0);
    ASSERT_TRUE(commit);
    EXPECT_EQ(ardel->stats().pageCommits, 1);
    const auto r = ask(request(1, 27, {0x00, 0x04, 0x00, 0x00, 32}));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[10], 32);
    // Data start at index 11: 6 header bytes, 4 address bytes and the echoed count 32 at index 10.
    EXPECT_EQ(Bytes(r->begin() + 11, r->end() - 1), Bytes(piece.begin() + 5, piece.end()));
}

TEST_F(ControllerFixture, RecordsReadAndEraseWithBusyMessage) {
    std::fill(ardel->records().begin(), ardel->records().begin() + 32, uint8_t{0x42});
    const auto r = ask(request(1, 23, {0, 0, 0, 0, 32}));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[5], 23);
    EXPECT_EQ((*r)[11], 0x42);

    // Command 25 erases the records, sent with X = 0. The unit acknowledges with 7, then sends a
    // type-10 message, then type-7 messages whose index 6 falls 192, 128, 64, 0.
    h.write(busFrame(0, request(1, 25)));
    const auto started = h.awaitMessage(7);
    ASSERT_TRUE(started);
    EXPECT_EQ((*started)[5], 7);
    const auto busy = h.awaitMessage(10);
    ASSERT_TRUE(busy);
    EXPECT_EQ((*busy)[5], 255); // 400 ms announced as the most a byte holds
    std::vector<int> left;
    while (auto m = h.awaitMessage(7, 500))
        left.push_back((*m)[6]);
    EXPECT_EQ(left, (std::vector<int>{192, 128, 64, 0}));
    EXPECT_EQ(ardel->records()[0], 0xFF);
}

TEST_F(ControllerFixture, ConfigurationBlocks) {
    EXPECT_EQ((*ask(request(1, 39, {0, 1, 0, 0}), 0))[5], 39);
    EXPECT_EQ((*ask(request(1, 40, {0x10, 0, 3, 9, 8, 7}), 0))[5], 40);
    EXPECT_EQ(Bytes(ardel->configArea().begin() + 0x10, ardel->configArea().begin() + 0x13),
              (Bytes{9, 8, 7}));
}

TEST_F(ControllerFixture, ClockReadInBcd) {
    const auto c = ask(withCheck({15, 1, 255, 9, 0, 11, 0, 0}), 0, 15);
    ASSERT_TRUE(c);
    // 0x58, 0x59 and 0x23 are 58 s, 59 min and 23 h, and 0x05, 0x05, 0x24 hold day 5, May and 2024
    // from clockStart, all in BCD.
    EXPECT_EQ(Bytes(c->begin() + 5, c->end() - 1),
              (Bytes{11, 0, 7, 0x58, 0x59, 0x23, 0x05, 0x00, 0x05, 0x24}));
}

TEST_F(ControllerFixture, ShortCommandFiveWithZeroEndsConfiguration) {
    ASSERT_TRUE(ardel->inConfigMode());
    // A type-3 message with X = 2; the configurator answers with code 2, and readFor gives the
    // unit 50 ms to act on it.
    h.write(busFrame(2, withCheck({3, 1, 255, 8, 5, 5, 0})));
    EXPECT_EQ(h.nextReply()->code, 2);
    h.readFor(50);
    EXPECT_FALSE(ardel->inConfigMode());
}

TEST(UnitConfigTimeout, ConfigurationModeEndsAfterIdleTime) {
    SimHarness h;
    // Set before the unit is added; 1500 ms of idle virtual time then exceed the 1000 ms limit.
    h.installation->unitTiming.configTimeout = 1000;
    UnitFirmware& rt37 = h.installation->addFactoryUnit(5, UnitRT37);
    h.write(busFrame(7, request(5, 1, {0x55, 0xAA})));
    ASSERT_TRUE(h.awaitMessage(7));
    h.readFor(1500);
    h.write(busFrame(7, request(5, 4, {0, 0, 1})));
    EXPECT_FALSE(h.awaitMessage(7));
    EXPECT_FALSE(rt37.inConfigMode());
}

} // namespace
} // namespace vesk::test
