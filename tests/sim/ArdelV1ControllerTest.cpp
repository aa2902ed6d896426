/*
 * Drives a simulated v1 controller straight through its USB port with a virtual clock. The tests
 * cover replies and refusals in the order a PC would send them, frame assembly, timeouts and
 * resync on noise, a full card table, erase progress, an empty password, and the door command the
 * program builds. Each exchange feeds bytes at the current time, moves the clock on, and takes all
 * output due by then.
 */
#include "cipher/ArdelFirmwareConstants.h"
#include "controllers/ArdelV1DoorCommand.h"
#include "sim/ArdelV1UsbPort.h"

#include <gtest/gtest.h>

namespace vesk::sim {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes framed(Bytes body) {
    uint8_t s = 0;
    for (uint8_t b : body)
        s = static_cast<uint8_t>(s + b);
    body.push_back(s);
    return body;
}

// Drives the port directly, as the wire would: bytes in at a time, everything due by then out.
struct PortFixture : ::testing::Test {
    std::shared_ptr<ArdelV1Controller> controller = std::make_shared<ArdelV1Controller>();
    ArdelV1UsbPort port{controller};
    int64_t now = 0;

    // Runs the port up to now + waitMs and returns everything it has queued by then.
    Bytes exchange(const Bytes& in, int waitMs = 50) {
        port.fromHost(in, now);
        now += waitMs;
        port.runUntil(now);
        Bytes out(port.pending());
        port.take(out);
        return out;
    }
};

TEST_F(PortFixture, RepliesAndRefusals) {
    // The cases share one port, so their order matters. The unlock comes before the configuration
    // read, and end configuration (10) locks the port again. {13, 13} is a refusal and {5, 5} an
    // acknowledgement.
    const struct {
        const char* name;
        Bytes request;
        Bytes reply;
    } cases[] = {
        {"read configuration while locked", framed({19, 0}), {13, 13}},
        {"version", framed({8}), framed({8, 15, 10, 14, 0xE8, 0x03})},
        {"card count", framed({22}), framed({22, 5, 0, 0, 0})},
        {"wrong password", framed({21, 'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), {13, 13}},
        {"right password",
         framed({21, 't', 'a', 'm', 'p', 'r', 'e', 'l', 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         {5, 5}},
        {"read configuration", framed({19, 8}), framed({19, 0, 2, 0, 0, 0, 0, 0, 0})},
        {"erase records without super mode", framed({14, 170, 85}), {13, 13}},
        {"end configuration", framed({10, 0}), {5, 5}},
        {"locked again", framed({2, 0, 0, 0, 0}), {13, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exchange(c.request), c.reply);
    }
}

TEST_F(PortFixture, FramingNoiseAndResync) {
    // A request split over two writes is put together.
    port.fromHost(Bytes{8}, now);
    // The first write {8} waits as a partial frame. The second 8 is its sum, which completes it
    // into the version request with its 7-byte reply.
    EXPECT_EQ(exchange(Bytes{8}).size(), 7u);

    // A partial request that is not finished within 50 ms is dropped.
    port.fromHost(Bytes{22}, now);
    // The clock moves past the 50 ms limit without running the port, so the lone 22 is dropped at
    // the next run. {22, 22} then stands alone as a whole card-count request.
    now += 100;
    EXPECT_EQ(exchange(Bytes{22, 22}), framed({22, 5, 0, 0, 0}));

    // A wrong sum is ignored; the controller finds the next request in what follows.
    Bytes noisy{22, 23};
    const Bytes version = framed({8});
    noisy.insert(noisy.end(), version.begin(), version.end());
    EXPECT_EQ(exchange(noisy), framed({8, 15, 10, 14, 0xE8, 0x03}));

    // Bytes that start no request (the bootloader's wake-up word) get no answer.
    EXPECT_TRUE(exchange(Bytes{'B', 'O', 'O', 'T', 'L', 'D', 'R'}).empty());
}

TEST_F(PortFixture, CardTableFillsUp) {
    ArdelV1Controller::Options small;
    small.capacity = 2;
    small.sampleContents = false;
    // A separate controller and port. The fixture's port stays bound to the first controller.
    controller = std::make_shared<ArdelV1Controller>(small);
    ArdelV1UsbPort tiny(controller);
    controller->presentMasterCard();
    Bytes card(33, 0x11);
    card[0] = 3;
    card = framed(card);
    // Command 3 with 32 card bytes: two fit in the capacity of 2 and the third is refused.
    for (const uint8_t expected : {5, 5, 13}) {
        tiny.fromHost(card, now);
        now += 50;
        tiny.runUntil(now);
        Bytes out(tiny.pending());
        tiny.take(out);
        EXPECT_EQ(out, (Bytes{expected, expected}));
    }
    EXPECT_EQ(controller->cardCount(), 2);
}

TEST_F(PortFixture, RecordEraseReportsProgress) {
    controller->enterSuperMode(std::span<const uint8_t, 16>(ArdelV1Controller::Options{}.maintenanceKey));
    port.faults.recordEraseMs = 300;
    // Waiting 400 ms covers the 300 ms erase. Progress is counted in 65536ths: 100/300 of it is
    // 0x5555 and 200/300 is 0xAAAA, each sent twice after 14.
    const Bytes out = exchange(framed({14, 170, 85}), 400);
    // Progress at 100 and 200 ms (out of 65536), then done.
    EXPECT_EQ(out, (Bytes{14, 14, 0x55, 0x55, 14, 14, 0xAA, 0xAA, 5, 5}));
    EXPECT_EQ(controller->records[0], 0xFF);
}

TEST_F(PortFixture, NoPasswordAcceptsAnyPassword) {
    // With an empty password set, a one-letter password still unlocks.
    controller->setPassword({});
    EXPECT_EQ(exchange(framed({21, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), (Bytes{5, 5}));
}

TEST(ArdelV1Controller, AcceptsTheProgramsDoorCommand) {
    ArdelV1Controller c;
    const LoginKey key = c.newChallenge();
    const auto block = BuildV1DoorCommandBlock(c.codeTable(), key, firmware::kV1DoorHoldOpen);
    EXPECT_EQ(c.acceptDoorCommand(key, block), firmware::kV1DoorHoldOpen);

    // One flipped bit in the key, or one changed table entry, is enough for the block to be
    // refused.
    LoginKey otherKey = key;
    otherKey[3] ^= 1;
    EXPECT_FALSE(c.acceptDoorCommand(otherKey, block));
    CodeTable otherTable = c.codeTable();
    otherTable[0] ^= 0xFF;
    const auto foreign = BuildV1DoorCommandBlock(otherTable, key, firmware::kV1DoorRelease);
    EXPECT_FALSE(c.acceptDoorCommand(key, foreign));
}

} // namespace
} // namespace vesk::sim
