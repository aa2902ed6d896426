/*
 * Drives simulated controllers and readers through a LoginHarness. A challenge gives the test an
 * eight-byte key. A password block enciphered with that key and a code table is sent back, and the
 * answer's byte 5 (5 granted, 8 refused) and byte 6 (the level) are checked against the level the
 * unit then holds. Other tests follow configuration mode until the unit leaves it, one login per
 * challenge, bit 7 of the level, the enciphered block answer to command 26, and super mode by key
 * in clear or by challenge response, on the bus and on a direct link. Rows of each case table run
 * in their own harness, so no key or level carries over.
 */
#include "sim/LoginTestSupport.h"

#include "link/UnitTypes.h"
#include "sim/MaintenanceKey.h"

namespace vesk::test {
namespace {

// A controller with a second password, two readers and a controller that asks to be verified.
const QByteArray kUnits = R"(
[Unit Brana]
ID=1
Type=50
Name=Brana
Logins=karty:3

[Unit Kancelar]
ID=10
Type=60
Password=kancl2024

[Unit Dlouhe]
ID=11
Type=57
Password=abcdefghijklmnopqrst
)";

// Two challenges in a row must give different keys, so a key is not fixed per unit.
TEST(UnitChallenge, EightFreshBytesEachTime) {
    LoginHarness h(installationFrom(kUnits));
    const auto first = h.challenge(1, 5);
    const auto second = h.challenge(1, 5);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // Units without the enciphered login keep silent.
    h.installation->addFactoryUnit(14, UnitRT37);
    EXPECT_FALSE(h.challenge(14, 0));
}

TEST(UnitLogin, PasswordGrantsItsLevel) {
    // A reversed factory table stands for a unit coded with another table: the right password
    // enciphered with it must be refused.
    CodeTable foreign = factoryTable();
    std::reverse(foreign.begin(), foreign.end());
    const struct {
        const char* name;
        uint8_t unit;
        uint8_t challengeValue;
        QByteArray password;
        bool randomPadding;
        const CodeTable* table;
        uint8_t answer; // byte 5: 5 granted, 8 refused
        uint8_t level;  // byte 6
    } cases[] = {
        {"own password, full", 1, 5, factoryPassword(), false, &factoryTable(), 5, 5},
        {"second password, cards", 1, 3, "karty", false, &factoryTable(), 5, 3},
        {"wrong password", 1, 5, "heslo", false, &factoryTable(), 8, 0},
        {"password with random bytes after a controller's challenge", 1, 5, factoryPassword(), true,
         &factoryTable(), 8, 0},
        {"right password, another code table", 1, 5, factoryPassword(), false, &foreign, 8, 0},
        {"reader login: random bytes after the password", 10, 0, "kancl2024", true, &factoryTable(), 5, 1},
        {"reader login: zeros are fine too", 10, 0, "kancl2024", false, &factoryTable(), 5, 1},
        {"reader login: only the beginning of the password", 10, 0, "kancl", true, &factoryTable(), 8, 0},
        {"password of 20 characters cut to 16", 11, 5, "abcdefghijklmnopqrst", false, &factoryTable(), 5, 1},
    };
    // A fresh harness per row keeps a granted level or a spent key from reaching the next row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoginHarness h(installationFrom(kUnits));
        // Controller rows ask with challenge value 5 and reader rows with 0. The rows show that
        // random bytes after the password are refused after a controller's value-5 challenge but
        // accepted in a reader login.
        const auto key = h.challenge(c.unit, c.challengeValue);
        ASSERT_TRUE(key);
        // The block is enciphered with the challenge key and the row's table; randomPadding fills
        // the bytes after the password with random values instead of zeros.
        const auto answer = h.login(c.unit, *key, passwordBlock(c.password, c.randomPadding), *c.table);
        ASSERT_TRUE(answer);
        // Answers are [3, 255, unit, length, 0, result, level, check]; byte 3 is the total length,
        // 8 here counting the check byte that withCheck appends.
        EXPECT_EQ(*answer, withCheck({3, 255, c.unit, 8, 0, c.answer, c.level}));
        // The level the unit holds must equal byte 6 of the answer, so a refusal leaves 0.
        EXPECT_EQ(h.level(c.unit), c.level);
    }
}

// A granted login opens configuration mode; a short command 5 sent on the bus ends it, dropping
// the level and the login key together.
TEST(UnitLogin, OpensConfigurationModeUntilTheUnitLeavesIt) {
    LoginHarness h(installationFrom(kUnits));
    const auto key = h.challenge(1, 5);
    ASSERT_TRUE(key);
    ASSERT_EQ((*h.login(1, *key, passwordBlock(factoryPassword())))[5], 5);
    // The plain entry needs no password now, and memory commands are answered.
    EXPECT_EQ((*h.send(request(1, 1, {0x55, 0xAA}), 7, 7))[5], 7);
    // Only the presence of an answer to memory command 27 is checked, not its content.
    EXPECT_TRUE(h.send(request(1, 27, {0, 0, 0, 0, 8}), 7, 7));

    h.write(busFrame(2, shortCommand(1, 5, 0)));
    // readFor(50) lets the simulated bus run long enough for the unit to handle the frame before
    // the level is read.
    h.readFor(50);
    EXPECT_EQ(h.level(1), 0);
    // Out of configuration mode the same plain entry is answered with 61 instead of 7.
    EXPECT_EQ((*h.send(request(1, 1, {0x55, 0xAA}), 7, 7))[5], 61);
    // Leaving also forgot the login key.
    EXPECT_EQ((*h.login(1, *key, passwordBlock(factoryPassword())))[5], 8);
}

TEST(UnitLogin, EachChallengeServesOneLogin) {
    LoginHarness h(installationFrom(kUnits));
    // No challenge yet: nothing to decipher with.
    EXPECT_EQ((*h.login(1, LoginKey{}, passwordBlock(factoryPassword())))[5], 8);
    const auto key = h.challenge(1, 5);
    ASSERT_TRUE(key);
    // The message is built once and sent twice unchanged, so the second send replays exactly the
    // enciphered block that was just accepted.
    const Bytes message = blockMessage(1, 5, enciphered(passwordBlock("karty"), *key, kLoginSteps));
    EXPECT_EQ(*h.send(message, 3), withCheck({3, 255, 1, 8, 0, 5, 3}));
    EXPECT_EQ(*h.send(message, 3), withCheck({3, 255, 1, 8, 0, 8, 0})); // played again
    // Two refusals are counted: the login before any challenge and the replay; the granted login
    // is not counted.
    EXPECT_EQ(h.installation->unit(1)->stats().refusedLogins, 2);
}

// Bit 7 (0x80) marks the level only where Coded=1 and some level is held: 5 becomes 0x85, a plain
// OpenLevel=3 stays 3, and Coded=1 with nothing held stays 0.
TEST(UnitLevel, BitSevenAsksForVerification) {
    const struct {
        const char* name;
        const char* keys;
        bool login;
        uint8_t level;
    } cases[] = {
        {"nothing held", "", false, 0},
        {"held without a login", "OpenLevel=3\n", false, 3},
        {"held without a login, enciphered", "OpenLevel=5\nCoded=1\n", false, 0x85},
        {"enciphered but nothing held", "Coded=1\n", false, 0},
        {"after a login, enciphered", "Coded=1\n", true, 0x85},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row appends its keys to a minimal type 50 unit; with no OpenLevel and no login the
        // unit holds level 0.
        LoginHarness h(installationFrom(QByteArray("[Unit A]\nID=1\nType=50\n") + c.keys));
        if (c.login) {
            const auto key = h.challenge(1, 5);
            ASSERT_TRUE(key);
            // The login's answer carries the same bit.
            EXPECT_EQ((*h.login(1, *key, passwordBlock(factoryPassword())))[6], c.level);
        }
        EXPECT_EQ(h.level(1), c.level);
    }
}

TEST(UnitLevel, Ardel2015AnswersPlainAndEncipheredBlock) {
    LoginHarness h(installationFrom(kUnits));
    // Without a login key there is nothing to encipher with.
    EXPECT_FALSE(h.send(shortCommand(1, 26, 0), 4));

    const auto key = h.challenge(1, 5);
    ASSERT_TRUE(key);
    const auto m = h.send(shortCommand(1, 26, 0), 4);
    ASSERT_TRUE(m);
    // The 40 bytes are 7 header bytes, 16 plain bytes at offset 7, the same 16 bytes enciphered at
    // offset 23, and the check byte.
    ASSERT_EQ(m->size(), 40u);
    EXPECT_EQ(Bytes(m->begin(), m->begin() + 7), (Bytes{4, 255, 1, 40, 0, 33, 26}));
    // Recomputing the check over all but the last byte must reproduce the message, so the last
    // byte is a valid check.
    EXPECT_EQ(*m, withCheck(Bytes(m->begin(), m->end() - 1)));
    std::array<uint8_t, 16> block{};
    std::copy_n(m->begin() + 23, 16, block.begin());
    // Deciphering the second block with the challenge key and the factory table must give back the
    // plain block.
    DecipherBlock(factoryTable(), *key, block, kLoginSteps);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), m->begin() + 7));

    // A unit with another code table: the PC's table does not give the plain bytes back.
    std::fill_n(h.installation->unit(1)->memory().begin(), 256, uint8_t{0x33});
    // A fresh challenge is taken so that only the unit's table differs from the first half of the
    // test.
    const auto again = h.challenge(1, 5);
    const auto other = h.send(shortCommand(1, 26, 0), 4);
    ASSERT_TRUE(again && other);
    std::copy_n(other->begin() + 23, 16, block.begin());
    DecipherBlock(factoryTable(), *again, block, kLoginSteps);
    EXPECT_FALSE(std::equal(block.begin(), block.end(), other->begin() + 7));
}

TEST(UnitSuperMode, KeyInClearOrResponseToTheChallenge) {
    // A key differing from the default in every byte; unit 3 below is given it as MaintenanceKey.
    const sim::SimMaintenanceKey own = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    sim::SimMaintenanceKey wrong = sim::kDefaultMaintenanceKey;
    // Flipping bit 6 of byte 9 gives a key one bit away from the default.
    wrong[9] ^= 0x40;
    // Clear sends the key itself; Response answers the newer of two challenges; StaleResponse
    // answers the older one, which the newer has replaced.
    enum Form { Clear, Response, StaleResponse };
    const struct {
        const char* name;
        uint8_t unit;
        Form form;
        sim::SimMaintenanceKey key;
        bool granted;
    } cases[] = {
        {"v1, key in clear", 2, Clear, sim::kDefaultMaintenanceKey, true},
        {"v1, wrong key in clear", 2, Clear, wrong, false},
        {"v1, key of another controller", 2, Clear, own, false},
        {"2015, response", 1, Response, sim::kDefaultMaintenanceKey, true},
        {"2015, response with a wrong key", 1, Response, wrong, false},
        {"2015, response to an earlier challenge", 1, StaleResponse, sim::kDefaultMaintenanceKey, false},
        {"2015, its own key from the installation", 3, Response, own, true},
        {"2015, the default key where another is set", 3, Response, sim::kDefaultMaintenanceKey, false},
        {"2015, key in clear is a login, not super mode", 1, Clear, sim::kDefaultMaintenanceKey, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unit 2 (type 39) takes the key in clear, while units 1 and 3 (type 50) need a response
        // to a challenge. Unit 3 alone sets its own maintenance key.
        LoginHarness h(installationFrom(R"(
[Unit Brana]
ID=1
Type=50
[Unit Sklad]
ID=2
Type=39
OpenLevel=0
[Unit Vjezd]
ID=3
Type=50
MaintenanceKey=0102030405060708090A0B0C0D0E0F10
)"));
        std::optional<Bytes> answer;
        if (c.form == Clear) {
            // [4, U, 255, 24, 0, 17, 5, K0..K15, check]
            answer = h.send(blockMessage(c.unit, 5, c.key), 3);
        } else {
            // Two challenges are always taken, so a stale row answers a challenge that is no
            // longer current.
            const auto stale = h.challenge(c.unit, 0);
            const auto challenge = h.challenge(c.unit, 0);
            ASSERT_TRUE(stale && challenge);
            // [4, U, 255, 32, 0, 25, 5, R0..R7, S0..S7, 8 bytes, check]
            answer = h.send(
                blockMessage(c.unit, 5, superModeResponse(c.key, c.form == Response ? *challenge : *stale)),
                3);
        }
        ASSERT_TRUE(answer);
        // Super mode answers level 90 and also puts the unit into configuration mode.
        if (c.granted) {
            EXPECT_EQ(*answer, withCheck({3, 255, c.unit, 8, 0, 5, 90}));
            EXPECT_EQ(h.level(c.unit), 90);
            EXPECT_TRUE(h.installation->unit(c.unit)->inConfigMode());
        } else {
            // A refusal answers 8 and leaves no level held.
            EXPECT_EQ((*answer)[5], 8);
            EXPECT_EQ(h.level(c.unit), 0);
        }
    }
}

// The third argument sets the eight filler bytes after R and S to 0xA5; the grant must not depend
// on their values.
TEST(UnitSuperMode, FillerBytesCarryNothing) {
    LoginHarness h(installationFrom("[Unit Brana]\nID=1\nType=50\n"));
    const auto challenge = h.challenge(1, 0);
    ASSERT_TRUE(challenge);
    const auto answer =
        h.send(blockMessage(1, 5, superModeResponse(sim::kDefaultMaintenanceKey, *challenge, 0xA5)), 3);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, withCheck({3, 255, 1, 8, 0, 5, 90}));
}

// An Ardel 2015's own link (USB port, Bluetooth): messages straight to the unit, its messages
// collected in order.
struct DirectLink : sim::UnitPort {
    // Every message the unit transmits, acknowledgements included.
    std::vector<Bytes> sent;
    int64_t now() const override { return 0; }
    void transmit(sim::UnitFirmware&, Bytes msg, int) override { sent.push_back(std::move(msg)); }
    // Delayed actions run at once, so a whole exchange completes inside receive.
    void after(int, std::function<void()> action) override { action(); }
    // Reporting a direct link lets the unit take the password unenciphered, as the last test
    // shows.
    bool direct() const override { return true; }

    // What the unit sends for msg, acknowledgements left out.
    std::vector<Bytes> exchange(sim::UnitFirmware& unit, const Bytes& msg) {
        // Cleared first, so each exchange returns only what this one message caused.
        sent.clear();
        unit.receive(msg, *this);
        std::vector<Bytes> out;
        // Messages of type 2 are dropped as acknowledgements.
        for (Bytes& m : sent)
            if (m[0] != 2)
                out.push_back(std::move(m));
        return out;
    }
};

// Worked by hand for the key 01..10 and the challenge 80 01 FF 10 55 AA 00 7E.
TEST(UnitSuperMode, AnswerToAChallenge) {
    sim::SimMaintenanceKey key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(i + 1);
    const std::array<uint8_t, 8> challenge{0x80, 0x01, 0xFF, 0x10, 0x55, 0xAA, 0x00, 0x7E};
    const Bytes answer{0x18, 0x30, 0xE7, 0x22, 0x82, 0x65, 0x38, 0x8F,
                       0x25, 0x49, 0x60, 0x01, 0x4B, 0x16, 0xE1, 0xF5};
    EXPECT_TRUE(sim::AnswersSuperModeChallenge(key, challenge, answer));
    // Flipping the low bit of the first or the last byte must fail, so both ends of the 16 bytes
    // are checked.
    for (size_t i : {size_t{0}, size_t{15}}) {
        Bytes wrong = answer;
        wrong[i] ^= 0x01;
        EXPECT_FALSE(sim::AnswersSuperModeChallenge(key, challenge, wrong)) << i;
    }
    // A 15-byte answer must be refused too.
    EXPECT_FALSE(sim::AnswersSuperModeChallenge(key, challenge, Bytes(answer.begin(), answer.end() - 1)));
}

TEST(UnitDirectLink, PasswordInClearAndSuperModeWithoutFiller) {
    sim::Installation inst;
    sim::UnitFirmware& ardel = inst.addFactoryUnit(1, UnitArdel2015);
    DirectLink link;
    // [4, U, 255, 24, 0, 17, 5, P0..P15, check]: the password unenciphered, zero-padded.
    EXPECT_EQ(link.exchange(ardel, blockMessage(1, 5, passwordBlock("jine"))),
              std::vector<Bytes>{withCheck({3, 255, 1, 8, 0, 8, 0})});
    EXPECT_EQ(link.exchange(ardel, blockMessage(1, 5, passwordBlock(factoryPassword()))),
              std::vector<Bytes>{withCheck({3, 255, 1, 8, 0, 5, 5})});

    // Super mode: [4, U, 255, 24, 0, 17, 5, R0..R7, S0..S7, check] to the challenge.
    const auto challenge = link.exchange(ardel, shortCommand(1, 3, 0));
    ASSERT_EQ(challenge.size(), 1u);
    ASSERT_EQ(challenge[0].size(), 16u);
    LoginKey key{};
    std::copy_n(challenge[0].begin() + 7, 8, key.begin());
    const auto response = superModeResponse(sim::kDefaultMaintenanceKey, key);
    // Only R and S, the first 16 bytes, are sent on the direct link, leaving off the bus form's
    // eight filler bytes, so the block has a password's size.
    const Bytes sixteen(response.begin(), response.begin() + 16);
    EXPECT_EQ(link.exchange(ardel, blockMessage(1, 5, sixteen)),
              std::vector<Bytes>{withCheck({3, 255, 1, 8, 0, 5, 90})});
    // The challenge is spent: the same response again is taken for a password, and refused.
    EXPECT_EQ(link.exchange(ardel, blockMessage(1, 5, sixteen)),
              std::vector<Bytes>{withCheck({3, 255, 1, 8, 0, 8, 0})});
}

} // namespace
} // namespace vesk::test
