/*
 * Tests a simulated v1 access controller that sits on the bus at ID 2 and also has its own USB
 * port, both sharing one controller object. Bus requests go through the login harness, and USB
 * frames go through the port under a virtual clock. Checks cover the name, the card memory, the
 * code table, passwords and cards written one way and read the other, the enciphered door command,
 * and enciphered reads and writes when coding is on. Several tests call openConfig before any bus
 * write; the writes expect byte 5 of the answer to be 7.
 */
#include "sim/LoginTestSupport.h"

#include "cipher/ArdelFirmwareConstants.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/ArdelV1UsbPort.h"
#include "sim/Demo.h"
#include "sim/SimAdapterSource.h"

namespace vesk::test {
namespace {

using sim::ArdelV1BusFirmware;
using sim::ArdelV1Controller;

// Appends the USB check byte, the 8-bit sum of the body wrapping mod 256. For example, {22} gets
// 22 and {20, 250, 10} gets 24.
Bytes framed(Bytes body) {
    uint8_t s = 0;
    for (uint8_t b : body)
        s = static_cast<uint8_t>(s + b);
    body.push_back(s);
    return body;
}

// The head followed by passwordBlock(text), the form the USB unlock command 21 takes.
Bytes with16(Bytes head, const QByteArray& text) {
    const auto block = passwordBlock(text);
    head.insert(head.end(), block.begin(), block.end());
    return head;
}

// Bytes 11.. of a memory or record answer, without the check byte.
Bytes answerData(const Bytes& m) {
    // The answer must hold at least 12 bytes; shorter ones make an invalid range.
    return Bytes(m.begin() + 11, m.end() - 1);
}

// A v1 controller on the bus at ID 2 and the same controller behind its own USB port.
struct V1Fixture : ::testing::Test {
    LoginHarness h;
    std::shared_ptr<ArdelV1Controller> controller;
    std::unique_ptr<sim::ArdelV1UsbPort> usb;
    int64_t usbNow = 0;

    explicit V1Fixture(const QByteArray& keys = "OpenLevel=0\n")
        : h(installationFrom("[Unit Sklad]\nID=2\nType=39\nName=Sklad\nSampleContents=1\nLogins=karty:3\n" +
                             keys)) {
        // The unit at ID 2 must be the v1 bus firmware, or the reference dynamic_cast throws
        // std::bad_cast. Its controller is then handed to a new USB port, so both paths change the
        // same state.
        controller = dynamic_cast<ArdelV1BusFirmware&>(*h.installation->unit(2)).controller();
        usb = std::make_unique<sim::ArdelV1UsbPort>(controller);
    }

    // Each call moves the USB clock on by 250 ms, runs the port up to then, and takes everything
    // it has pending.
    Bytes overUsb(const Bytes& frame) {
        usb->fromHost(frame, usbNow);
        usbNow += 250;
        usb->runUntil(usbNow);
        Bytes out(usb->pending());
        usb->take(out);
        return out;
    }
    std::optional<Bytes> ask(const Bytes& msg, uint8_t x = 7) { return h.send(msg, 7, x); }
    // ASSERT_EQ inside a void helper only ends this helper, so callers go on after a failure.
    void openConfig() { ASSERT_EQ((*ask(enterConfig(2, factoryPassword())))[5], 7); }
};

struct CodedV1Fixture : V1Fixture {
    CodedV1Fixture() : V1Fixture("Coded=1\nOpenLevel=5\n") {}
};

TEST_F(V1Fixture, NameCardsAndMemorySizeFromTheController) {
    EXPECT_EQ(*ask(request(2, 28)), withCheck({7, 255, 2, 13, 0, 28, 5, 'S', 'k', 'l', 'a', 'd'}));
    // Short command 11: the card memory, 32 bytes per slot; 18: the cards stored.
    EXPECT_EQ(*h.send(shortCommand(2, 11, 0), 13), withCheck({13, 255, 2, 11, 0, 11, 0x00, 0x7D, 0, 0}));
    // The five stored cards are the sample contents.
    EXPECT_EQ(*h.send(shortCommand(2, 18, 0), 13), withCheck({13, 255, 2, 11, 0, 18, 5, 0, 0, 0}));
    EXPECT_EQ(h.level(2), 0); // no open remote access: a login is needed
}

TEST_F(V1Fixture, CodeTableAtMemoryZeroKeysTheLoginAndItsWriteKeepsTheCards) {
    openConfig();
    // Request 27 with low address byte, high address byte, two zeros and a length reads memory.
    // Address 0 holds the code table, and 0x0100 = 256 is where the cards begin.
    const auto table = ask(request(2, 27, {0, 0, 0, 0, 32}));
    ASSERT_TRUE(table);
    EXPECT_EQ(answerData(*table), Bytes(factoryTable().begin(), factoryTable().begin() + 32));
    const Bytes cardsBefore = answerData(*ask(request(2, 27, {0, 1, 0, 0, 32})));

    // A new table in eight pieces of 32 bytes, as the PC writes it.
    CodeTable fresh{};
    // Entry i is (255 − 7·i) mod 256, so it differs from the factory table.
    for (size_t i = 0; i < fresh.size(); ++i)
        fresh[i] = static_cast<uint8_t>(255 - i * 7);
    // Piece p goes to address p·32, and eight pieces cover the 256-byte table.
    for (uint8_t piece = 0; piece < 8; ++piece) {
        Bytes body{static_cast<uint8_t>(piece * 32), 0, 0, 0, 32};
        body.insert(body.end(), fresh.begin() + piece * 32, fresh.begin() + piece * 32 + 32);
        ASSERT_EQ((*ask(request(2, 26, body), 0))[5], 7);
    }
    EXPECT_EQ(answerData(*ask(request(2, 27, {0, 1, 0, 0, 32}))), cardsBefore);
    EXPECT_EQ(controller->codeTable(), fresh);

    // Each login takes a fresh challenge. A password enciphered with the old factory table gets 8
    // in byte 5, while the same password under the new table is answered in full.
    auto key = h.challenge(2, 5);
    ASSERT_TRUE(key);
    EXPECT_EQ((*h.login(2, *key, passwordBlock(factoryPassword())))[5], 8);
    key = h.challenge(2, 5);
    ASSERT_TRUE(key);
    EXPECT_EQ(*h.login(2, *key, passwordBlock(factoryPassword()), fresh), withCheck({3, 255, 2, 8, 0, 5, 5}));
}

TEST_F(V1Fixture, ChangesOverOneWayInAreSeenOverTheOther) {
    // USB: unlock, new name.
    EXPECT_EQ(overUsb(framed(with16({21}, factoryPassword()))), (Bytes{5, 5}));
    // USB command 20 writes 8 bytes at a configuration offset; offset 32 holds the name, which the
    // bus request 28 then reports.
    EXPECT_EQ(overUsb(framed({20, 32, 'B', 'r', 'a', 'n', 'a', 0, 0, 0})), (Bytes{5, 5}));
    EXPECT_EQ(*ask(request(2, 28)), withCheck({7, 255, 2, 13, 0, 28, 5, 'B', 'r', 'a', 'n', 'a'}));

    // Bus: a new password in the configuration block; the USB port takes it and only it.
    openConfig();
    // Offsets 16 and 24 of the configuration block, 8 bytes each, hold the 16-byte password. After
    // both writes only "novy" unlocks the USB port.
    ASSERT_EQ((*ask(request(2, 3, {16, 0, 8, 'n', 'o', 'v', 'y', 0, 0, 0, 0}), 0))[5], 7);
    ASSERT_EQ((*ask(request(2, 3, {24, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0}), 0))[5], 7);
    EXPECT_EQ(overUsb(framed(with16({21}, factoryPassword()))), (Bytes{13, 13}));
    EXPECT_EQ(overUsb(framed(with16({21}, "novy"))), (Bytes{5, 5}));

    // Bus: a card written into slot 5; the USB port counts six and reads it back.
    Bytes card{0xA0, 0x01, 0, 0, 32, 0}; // 256 + 5 x 32
    card.insert(card.end(), {0x11, 0x22, 0x33, 0x44, 0x55});
    card.resize(5 + 16, 0xFF);
    const QByteArray name = "Novak Jan";
    card.insert(card.end(), name.begin(), name.end());
    card.resize(5 + 32, 0xFF);
    ASSERT_EQ((*ask(request(2, 26, card), 0))[5], 7);
    // The five sample cards plus the new one.
    EXPECT_EQ(overUsb(framed({22})), framed({22, 6, 0, 0, 0}));
    // The USB card read addresses 160 = 5 × 32 within the card area, where the bus used 416.
    Bytes stream = overUsb(framed({2, 160, 0, 0, 0}));
    EXPECT_EQ(stream, framed([&] {
                  Bytes b{2};
                  b.insert(b.end(), card.begin() + 5, card.end());
                  return b;
              }()));

    // USB: the configuration block's byte 0 is the bus ID.
    EXPECT_EQ(overUsb(framed({20, 0, 9, 30, 20, 15, 5, 30, 123, 3})), (Bytes{5, 5}));
    EXPECT_FALSE(h.send(request(2, 9), 7, 7, 200));
    EXPECT_EQ(*ask(request(9, 9)), withCheck({7, 255, 9, 9, 0, 10, 39, 0}));
}

TEST_F(V1Fixture, EncipheredDoorCommandOpensWithAFreshChallengeOnly) {
    // The tag at the start, the argument in byte 9, a zero in byte 10, and bytes 11..15 filled
    // with i·29 mod 256.
    const auto doorBlock = [](uint8_t argument) {
        std::array<uint8_t, 16> block{};
        const auto& tag = firmware::kV1DoorCommandTag;
        std::copy(tag.begin(), tag.end(), block.begin());
        block[9] = argument;
        block[10] = 0;
        for (size_t i = 11; i < 16; ++i)
            block[i] = static_cast<uint8_t>(i * 29);
        return block;
    };
    auto key = h.challenge(2, 3);
    ASSERT_TRUE(key);
    const Bytes open =
        blockMessage(2, 17, enciphered(doorBlock(firmware::kV1DoorHoldOpen), *key, kLoginSteps));
    EXPECT_EQ(*h.send(open, 3), withCheck({3, 255, 2, 8, 0, 17, 1}));
    EXPECT_TRUE(controller->doorHeldOpen);
    // Sending the same message again gets 0 and leaves the door as it was, because its challenge
    // is already used up.
    EXPECT_EQ(*h.send(open, 3), withCheck({3, 255, 2, 8, 0, 17, 0})); // played again

    key = h.challenge(2, 3);
    // A reversed factory table stands for a controller with another code table. Its command gets 0
    // and the door stays held open.
    CodeTable foreign = factoryTable();
    std::reverse(foreign.begin(), foreign.end());
    EXPECT_EQ((*h.send(blockMessage(2, 17, enciphered(doorBlock(8), *key, kLoginSteps, foreign)), 3))[6], 0);
    EXPECT_TRUE(controller->doorHeldOpen);

    key = h.challenge(2, 3);
    EXPECT_EQ(
        (*h.send(blockMessage(2, 17, enciphered(doorBlock(firmware::kV1DoorRelease), *key, kLoginSteps)),
                 3))[6],
        1);
    EXPECT_FALSE(controller->doorHeldOpen);
    // Holding open and then releasing counts as one opening.
    EXPECT_EQ(controller->doorOpenings, 1);
}

TEST(V1DoorCommand, AnswerTypeIsAnOption) {
    // DoorAnswerType=7 changes the first byte of the door answer from 3 to 7.
    LoginHarness h(installationFrom("[Unit Sklad]\nID=2\nType=39\nDoorAnswerType=7\n"));
    const auto key = h.challenge(2, 3);
    ASSERT_TRUE(key);
    std::array<uint8_t, 16> block{};
    std::copy(firmware::kV1DoorCommandTag.begin(), firmware::kV1DoorCommandTag.end(), block.begin());
    block[9] = 2;
    EXPECT_EQ(*h.send(blockMessage(2, 17, enciphered(block, *key, kLoginSteps)), 7),
              withCheck({7, 255, 2, 8, 0, 17, 1}));
}

TEST_F(CodedV1Fixture, VerificationReadsTheNameEncipheredWithTheLoginKey) {
    // Coded=1 with OpenLevel=5 gives level 0x85, which is 5 with the top bit set.
    EXPECT_EQ(h.level(2), 0x85);
    openConfig();
    const auto key = h.challenge(2, 5);
    ASSERT_TRUE(key);
    // The name: 16 bytes from EEPROM 32 in 8-byte blocks, deciphered in 48 steps.
    std::array<uint8_t, 16> name{};
    for (uint8_t half = 0; half < 2; ++half) {
        // Request 4 with offset, zero and length reads the block. An 8-byte read answers 18 bytes:
        // 9 in the header, the data, and the check byte.
        const auto a = ask(request(2, 4, {static_cast<uint8_t>(32 + 8 * half), 0, 8}));
        ASSERT_TRUE(a);
        ASSERT_EQ(a->size(), 18u);
        std::copy_n(a->begin() + 9, 8, name.begin() + 8 * half);
    }
    // The two 8-byte halves are deciphered together as one 16-byte block.
    DecipherBlock(factoryTable(), *key, name, kThreePassSteps16);
    EXPECT_EQ(name, passwordBlock("Sklad"));

    // The whole block comes in its three pieces, each enciphered on its own.
    const auto all = ask(request(2, 4, {0, 0, 48}));
    ASSERT_TRUE(all);
    // The 48-byte read is three 16-byte pieces, each deciphered on its own and together equal to
    // the whole configuration.
    Bytes block(all->begin() + 9, all->end() - 1);
    for (size_t piece = 0; piece < 48; piece += 16)
        DecipherBlock(factoryTable(), *key, std::span<uint8_t>(block).subspan(piece, 16), kThreePassSteps16);
    EXPECT_EQ(block, Bytes(controller->config.begin(), controller->config.end()));
}

TEST_F(CodedV1Fixture, CardsAndTheBlockWriteTravelEnciphered) {
    openConfig();
    const auto key = h.challenge(2, 5);
    ASSERT_TRUE(key);
    ASSERT_EQ((*h.login(2, *key, passwordBlock(factoryPassword())))[6], 0x85);

    // Card 0: bytes 16..31 XORed with the enciphered bytes 0..15, which decipher in 48 steps.
    Bytes card = answerData(*ask(request(2, 27, {0, 1, 0, 0, 32})));
    ASSERT_EQ(card.size(), 32u);
    for (size_t k = 0; k < 16; ++k)
        card[16 + k] ^= card[k];
    DecipherBlock(factoryTable(), *key, std::span<uint8_t>(card).first(16), kThreePassSteps16);
    const auto slot = controller->cardSlot(0);
    EXPECT_EQ(card, Bytes(slot.begin(), slot.end()));

    // A card written the same way lands in clear.
    Bytes plain(32, 0xFF);
    plain[0] = 1;
    plain[1] = 0xAB;
    Bytes sent = plain;
    EncipherBlock(factoryTable(), *key, std::span<uint8_t>(sent).first(16), kThreePassSteps16);
    for (size_t k = 0; k < 16; ++k)
        sent[16 + k] ^= sent[k];
    // Address 0x0120 = 256 + 32 is card slot 1.
    Bytes body{0x20, 0x01, 0, 0, 32};
    body.insert(body.end(), sent.begin(), sent.end());
    ASSERT_EQ((*ask(request(2, 26, body), 0))[5], 7);
    EXPECT_EQ(Bytes(controller->cardSlot(1).begin(), controller->cardSlot(1).end()), plain);

    // Bytes 0..7 of the block: the eight bytes and their code-table entries, enciphered.
    const Bytes head{2, 45, 20, 15, 5, 30, 127, 3};
    std::array<uint8_t, 16> write{};
    // Each byte is paired with its code-table entry, and the controller checks the pairs before it
    // writes.
    for (size_t k = 0; k < 8; ++k) {
        write[k] = head[k];
        write[8 + k] = factoryTable()[head[k]];
    }
    const auto e = enciphered(write, *key, kThreePassSteps16);
    Bytes writeBody{0, 0, 16};
    writeBody.insert(writeBody.end(), e.begin(), e.end());
    // A good block write gets this shorter answer, with 7 in byte 5.
    EXPECT_EQ(*ask(request(2, 3, writeBody), 0), withCheck({7, 255, 2, 7, 0, 7}));
    EXPECT_EQ(Bytes(controller->config.begin(), controller->config.begin() + 8), head);
    // Entries that do not match the table are not written.
    write[9] ^= 1;
    const auto bad = enciphered(write, *key, kThreePassSteps16);
    writeBody.resize(3);
    writeBody.insert(writeBody.end(), bad.begin(), bad.end());
    EXPECT_FALSE(h.send(request(2, 3, writeBody), 7, 0, 300));
}

TEST(DemoV1Controller, OneControllerOnTheBusAndOnItsUsbPort) {
    VirtualClock clock;
    auto source = sim::makeDemoAdapterSource(clock);
    auto& impl = static_cast<sim::SimAdapterSource&>(*source);
    auto usbPort =
        std::dynamic_pointer_cast<sim::ArdelV1UsbPort>(impl.device(QStringLiteral("Pristupovy system v.1")));
    ASSERT_TRUE(usbPort);
    const auto* bus = dynamic_cast<ArdelV1BusFirmware*>(impl.installation().unit(2));
    ASSERT_TRUE(bus);
    // The bus unit and the named USB device must share one controller object.
    EXPECT_EQ(bus->controller().get(), &usbPort->controller());
    EXPECT_GT(bus->controller()->cardCount(), 0); // a unit in use
    EXPECT_EQ(bus->name(), QByteArray("Sklad"));
}

} // namespace
} // namespace vesk::test
