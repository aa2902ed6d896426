/*
 * Tests the simulated reader-interface firmware against its EEPROM image and the bus. Units come
 * either from addFactoryUnit or from ini text through installationFrom, and LoginHarness sends
 * requests and collects the type-7 answers. The tests cover the factory image, the PinFaults and
 * loopback keys of the ini description, service requests that need configuration mode, and relay
 * switching gated by an EEPROM byte. They also cover a level-2 login, after which EEPROM blocks
 * travel enciphered with the login key.
 */
#include "sim/LoginTestSupport.h"

#include "link/UnitTypes.h"
#include "sim/ReaderInterfaceFirmware.h"

namespace vesk::test {
namespace {

constexpr uint8_t U = 5;

// dynamic_cast to a reference throws std::bad_cast if the unit at that ID runs another firmware
// class.
sim::ReaderInterfaceFirmware& readerInterface(sim::Installation& inst, int id = U) {
    return dynamic_cast<sim::ReaderInterfaceFirmware&>(*inst.unit(id));
}

// A unit answering at `unit` after a readers' login with `password`: the login key.
std::optional<LoginKey> logIn(LoginHarness& h, uint8_t unit, const QByteArray& password) {
    const auto key = h.challenge(unit, 0);
    if (!key)
        return std::nullopt;
    const auto answer = h.login(unit, *key, passwordBlock(password, true));
    // The login answer must carry 5 at index 5; otherwise no key is returned and the caller's
    // ASSERT fails.
    if (!answer || (*answer)[5] != 5)
        return std::nullopt;
    return key;
}

TEST(ReaderInterfaceFirmware, FactoryImageHoldsPasswordAndName) {
    LoginHarness h;
    sim::UnitFirmware& unit = h.installation->addFactoryUnit(U, UnitReaderInterface, "Vchod");
    const Bytes& e = unit.eeprom();
    ASSERT_EQ(e.size(), 96u);
    EXPECT_EQ(Bytes(e.begin(), e.begin() + 24),
              (Bytes{U, 0, 1, 0, 0, 30, 17, 21, 22, 2, 3, 0, 5, 30, 0, 0, 0, 0, 136, 96, 0, 0, 30, 30}));
    EXPECT_EQ(e[32], 1);
    EXPECT_EQ(e[63], 32);
    EXPECT_EQ(unit.password(), factoryPassword());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&e[64]), factoryPassword().size()), factoryPassword());
    // The length 13 counts all 12 bytes shown plus the check byte; the 5 before the text is the
    // length of "Vchod".
    EXPECT_EQ(*h.send(request(U, 28), 7, 7), withCheck({7, 255, U, 13, 0, 28, 5, 'V', 'c', 'h', 'o', 'd'}));
    // The password is the one in EEPROM: writing it there changes the login.
    unit.setPassword("nove");
    EXPECT_EQ(unit.eeprom()[64], 'n');
    EXPECT_EQ(*h.send(enterConfig(U, "nove"), 7, 7), withCheck({7, 255, U, 7, 0, 7}));
}

TEST(ReaderInterfaceFirmware, InstallationDescribesTheHardware) {
    auto inst = installationFrom("[Unit R]\nID=5\nType=55\nPinFaults=short:7-4; gnd:2\n"
                                 "SerialLoopback5V=0\nSerialLoopbackRS232=1\n");
    const auto& unit = readerInterface(*inst);
    ASSERT_EQ(unit.pinFaults.size(), 2u);
    EXPECT_EQ(unit.pinFaults[0].kind, sim::PinFaultKind::ShortToPin);
    EXPECT_EQ(unit.pinFaults[0].pin, 7);
    EXPECT_EQ(unit.pinFaults[0].otherPin, 4);
    EXPECT_FALSE(unit.serialLoopback5V);
    EXPECT_TRUE(unit.serialLoopbackRS232);

    // Each value must be rejected with an error naming PinFaults: a short with one pin, a short of
    // a pin to itself, pin 0, an unknown kind and a non-numeric pin.
    for (const char* bad : {"short:4", "short:4-4", "gnd:0", "loose:3", "gnd:x"}) {
        IniFile ini;
        ini.parse(QByteArray("[Unit R]\nID=5\nType=55\nPinFaults=") + bad + "\n");
        QString error;
        EXPECT_FALSE(sim::Installation::fromIni(ini, {}, &error)) << bad;
        EXPECT_TRUE(error.contains(QStringLiteral("PinFaults"))) << qPrintable(error);
    }
}

TEST(ReaderInterfaceFirmware, ServiceRequestsInConfigurationMode) {
    LoginHarness h(installationFrom("[Unit R]\nID=5\nType=55\nPassword=\nPinFaults=gnd:9; short:6-3\n"
                                    "SerialLoopbackRS232=0\n"));
    // Outside configuration mode the unit does not answer them.
    EXPECT_FALSE(h.send(request(U, 12, {3}), 7, 7, 200));
    // Password= leaves the unit without a password, so the plain form with 0x55, 0xAA opens
    // configuration mode.
    ASSERT_TRUE(h.send(request(U, 1, {0x55, 0xAA}), 7, 7));
    EXPECT_EQ(*h.send(request(U, 12, {3}), 7, 7), withCheck({7, 255, U, 11, 0, 12, 3, 3, 3, 6}));
    EXPECT_EQ(*h.send(request(U, 12, {4}), 7, 7), withCheck({7, 255, U, 9, 0, 12, 4, 0}));
    EXPECT_EQ(*h.send(request(U, 12, {5}), 7, 7), withCheck({7, 255, U, 9, 0, 12, 5, 1}));
    EXPECT_EQ(*h.send(request(U, 12, {6}), 7, 7), withCheck({7, 255, U, 8, 0, 12, 6}));
    EXPECT_EQ(readerInterface(*h.installation).hardware().piezoTests, 1);
}

TEST(ReaderInterfaceFirmware, RelayByPlainCommandOnlyWithFullLockAccess) {
    LoginHarness h;
    h.installation->addFactoryUnit(U, UnitReaderInterface);
    auto& unit = readerInterface(*h.installation);
    // Sent outside configuration mode and without a login; readFor(20) advances virtual time so
    // the unit can act.
    h.write(busFrame(2, shortCommand(U, 128, 1)));
    h.readFor(20);
    EXPECT_EQ(unit.hardware().relaySwitches, 1);
    EXPECT_TRUE(unit.relayOn(h.clock.nowMs()));
    h.clock.sleepMs(3000); // 3 s relay time
    EXPECT_FALSE(unit.relayOn(h.clock.nowMs()));
    EXPECT_FALSE(unit.inConfigMode());

    unit.eeprom()[17] = 1; // "Šifrování LVF": the lock takes enciphered commands only
    h.write(busFrame(2, shortCommand(U, 128, 1)));
    h.readFor(20);
    // Still one switch: with byte 17 set, the plain command is ignored.
    EXPECT_EQ(unit.hardware().relaySwitches, 1);
}

TEST(ReaderInterfaceFirmware, LevelTwoMovesTheImagesEnciphered) {
    LoginHarness h(installationFrom("[Unit R]\nID=5\nType=55\nLevel=2\n"));
    auto& unit = readerInterface(*h.installation);
    const auto key = logIn(h, U, factoryPassword());
    ASSERT_TRUE(key);
    EXPECT_EQ(unit.level(), 2);

    // A read gives the enciphered view of the 32-byte block it falls in.
    std::array<uint8_t, 32> block{};
    std::copy_n(unit.eeprom().begin() + 32, 32, block.begin());
    EncipherBlock(factoryTable(), *key, block, kThreePassSteps32);
    // Address 40 is offset 8 of the block 32..63. The answer's data start at index 9, after 6
    // header bytes and the echoed address and count, and end() - 1 drops the check.
    const auto answer = h.send(request(U, 4, {40, 0, 8}), 7, 7);
    ASSERT_TRUE(answer);
    EXPECT_EQ(Bytes(answer->begin() + 9, answer->end() - 1), Bytes(block.begin() + 8, block.begin() + 16));

    // Written bytes count once their block is whole; block 0 with another ID moves the unit.
    std::array<uint8_t, 32> first{};
    std::copy_n(unit.eeprom().begin(), 32, first.begin());
    first[0] = 30;
    first[5] = 99;
    EncipherBlock(factoryTable(), *key, first, kThreePassSteps32);
    // Four 8-byte pieces at 0, 8, 16 and 24 are all sent to the old ID U, because the ID changes
    // only once the fourth piece completes the block; EEPROM byte 5 keeps its factory value 30
    // until then.
    for (uint8_t at = 0; at < 32; at += 8) {
        Bytes data{at, 0, 8};
        data.insert(data.end(), first.begin() + at, first.begin() + at + 8);
        EXPECT_EQ(*h.send(request(U, 3, data), 7, 0), withCheck({7, 255, U, 7, 0, 7})) << int(at);
        if (at < 24)
            EXPECT_EQ(unit.eeprom()[5], 30) << "applied before the block was whole";
    }
    EXPECT_EQ(unit.eeprom()[5], 99);
    EXPECT_EQ(unit.id(), 30);
}

} // namespace
} // namespace vesk::test
