/*
 * Drives the configurator's simulated bootloader from the PC side, byte for byte. Each test builds
 * a Device, which pairs a SimHarness with a BootloaderPc on the same link and clock. The
 * Installation comes from configurator(), which starts from the hardware's BootloaderSetup
 * defaults and then applies an edit. A test wakes the bootloader with wake(), sends commands 3, 7,
 * 4, 5 and 255, and checks the replies, the firmware's answers afterwards, and the flash bytes
 * read back. Faults are injected only through BootloaderSetup and its faults, never on the PC
 * side.
 */
#include "sim/BootloaderPc.h"
#include "sim/SimHarness.h"

namespace vesk::test {
namespace {

using sim::BootloaderSetup;
using sim::Installation;

// Payload size of each [5, data] command in program(). It is also the unit for slicing images and
// flash in the expected values.
constexpr size_t kBlock = 64;

// h must stay declared before pc: pc's initializer reads h.link and h.clock, and members are built
// in declaration order.
struct Device {
    SimHarness h;
    BootloaderPc pc{*h.link, h.clock};

    explicit Device(std::shared_ptr<Installation> inst = std::make_shared<Installation>())
        : h(std::move(inst)) {}

    sim::Bootloader& boot() { return h.configurator->bootloader(); }
    // Copies n bytes of the bootloader's flash starting at from. from + n must not exceed the
    // flash size.
    Bytes flash(size_t from, size_t n) {
        const auto f = boot().flash().bytes();
        return Bytes(f.begin() + static_cast<ptrdiff_t>(from), f.begin() + static_cast<ptrdiff_t>(from + n));
    }

    // Reset, "BOOTLDR", and whatever comes within the 200 ms the PC waits.
    Bytes wake() {
        // Purging on both sides of the 100 ms pause drops older traffic, so readFor sees only what
        // answers the reset and "BOOTLDR".
        pc.purge();
        pc.sleep(100);
        pc.purge();
        // The reset frame, the same one the firmware answers with 255 when no bootloader takes
        // over.
        pc.write({0, 2});
        pc.sleep(2);
        pc.write("BOOTLDR");
        return pc.readFor(200);
    }
    // [5, 64 bytes] per block; what each block was answered with within 100 ms.
    std::vector<Bytes> program(const Bytes& image) {
        std::vector<Bytes> acks;
        // Every slice takes a full kBlock bytes, so image.size() must be a multiple of kBlock. For
        // example, 3 × 64 bytes gives three commands.
        for (size_t at = 0; at < image.size(); at += kBlock) {
            pc.write(BootloaderPc::command(5, Bytes(image.begin() + static_cast<ptrdiff_t>(at),
                                                    image.begin() + static_cast<ptrdiff_t>(at + kBlock))));
            // An empty entry means that block got no answer within 100 ms.
            acks.push_back(pc.readFor(100));
        }
        return acks;
    }
};

// The edit runs after the hardware defaults are filled in, so anything it sets overrides them.
std::shared_ptr<Installation> configurator(int hardware,
                                           const std::function<void(BootloaderSetup&)>& edit = {}) {
    auto inst = std::make_shared<Installation>();
    inst->configurator.hardware = hardware;
    BootloaderSetup setup = BootloaderSetup::configurator(hardware);
    if (edit)
        edit(setup);
    inst->configurator.bootloader = setup;
    return inst;
}

TEST(ConfiguratorBootloader, UpdateConversationByteForByte) {
    const struct {
        int hardware;
        const char* identification;
        size_t flashSize;
    } cases[] = {{1, "Vesk configurator v.1", 0x8000}, {2, "Vesk configurator v.2", 0x10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identification);
        Device d(
            configurator(c.hardware, [](BootloaderSetup& s) { s.firmwareAfterUpdate = QDate(2025, 5, 20); }));
        // Hardware 1 has 0x8000 bytes of flash and hardware 2 has 0x10000, as listed in cases.
        ASSERT_EQ(d.boot().flash().size(), c.flashSize);

        EXPECT_EQ(d.wake(), Bytes{1}); // and no 255 from the firmware before it
        d.pc.write({3});
        EXPECT_EQ(d.pc.readFor(200), BootloaderPc::text(c.identification));
        // Command 7 is the erase: its 7 must come within the 1500 ms the PC waits.
        d.pc.write({7});
        EXPECT_EQ(d.pc.readFor(1500), Bytes{7});
        // The address is big-endian: 0x00000100 = 256 = 4 × 64, which is why the flash checks
        // below start at 0x100.
        d.pc.write({4, 0x00, 0x00, 0x01, 0x00}); // block 4
        const Bytes image = testImage(3 * kBlock, 1);
        EXPECT_EQ(d.program(image), (std::vector<Bytes>{{5}, {5}, {5}}));
        d.pc.write({255});
        // The new firmware runs and answers as after a reset.
        EXPECT_EQ(d.pc.readFor(20), Bytes{255});
        // The version reply carries firmwareAfterUpdate: 2025-5-20 gives year − 2000 = 25, month
        // 5, day 20.
        EXPECT_EQ(d.h.exchange({4, 2}), (Bytes{10, 25, 5, 20}));

        // What the erase left and the blocks wrote, nothing else.
        EXPECT_EQ(d.flash(0x100, image.size()), image);
        EXPECT_EQ(d.flash(0, 0x100), Bytes(0x100, 0xFF));
        // Three blocks end at 0x100 + 3 × 0x40 = 0x1C0; everything from there to the end of flash
        // must still be erased.
        EXPECT_EQ(d.flash(0x1C0, c.flashSize - 0x1C0), Bytes(c.flashSize - 0x1C0, 0xFF));
    }
}

// Without command 7 nothing is erased, so each programmed byte is the old byte ANDed with the new
// one: programming only clears bits.
TEST(ConfiguratorBootloader, WithoutEraseTheFlashKeepsOldAndNew) {
    Device d(configurator(2));
    const Bytes old = d.flash(0, 2 * kBlock);
    ASSERT_NE(old, Bytes(old.size(), 0xFF)); // old firmware is there
    ASSERT_EQ(d.wake(), Bytes{1});
    d.pc.write({4, 0, 0, 0, 0});
    const Bytes image = testImage(2 * kBlock, 77);
    EXPECT_EQ(d.program(image), (std::vector<Bytes>{{5}, {5}}));
    Bytes anded(image.size());
    for (size_t i = 0; i < image.size(); ++i)
        anded[i] = old[i] & image[i];
    EXPECT_EQ(d.flash(0, image.size()), anded);
}

// No "BOOTLDR" follows the reset, so the bootloader hands over to the old firmware. Its version is
// the default 10, 24, 3, 12, and handshakes stays 0.
TEST(ConfiguratorBootloader, ResetWithoutBootldrStartsTheFirmware) {
    Device d;
    d.pc.write({0, 2});
    d.pc.write({4, 2}); // the bootloader listens: the firmware never sees this
    const Bytes reply = d.pc.readFor(50);
    EXPECT_EQ(reply, Bytes{255}); // within the 50 ms the PC gives a reset
    EXPECT_EQ(d.h.exchange({4, 2}), (Bytes{10, 24, 3, 12}));
    EXPECT_EQ(d.boot().stats().handshakes, 0);
}

// Each case changes one BootloaderSetup field and checks the wake byte and the answer to command
// 3.
TEST(ConfiguratorBootloader, HandshakeAnswers) {
    const struct {
        const char* name;
        std::function<void(BootloaderSetup&)> edit;
        Bytes wake;
        Bytes identification;
    } cases[] = {
        {"bootloader not present: the firmware's reset reply",
         [](BootloaderSetup& s) { s.present = false; },
         {255},
         {}},
        {"wrong answer",
         [](BootloaderSetup& s) { s.answer = 0x42; },
         {0x42},
         BootloaderPc::text("Vesk configurator v.2")},
        {"other device",
         [](BootloaderSetup& s) { s.identification = "Pristupovy system 2011"; },
         {1},
         BootloaderPc::text("Pristupovy system 2011")},
        {"no identification", [](BootloaderSetup& s) { s.identification.clear(); }, {1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device d(configurator(2, c.edit));
        EXPECT_EQ(d.wake(), c.wake);
        d.pc.write({3});
        EXPECT_EQ(d.pc.readFor(200), c.identification);
    }
}

// The fault fields count blocks from 1, so 2 hits the second [5, data]. The third block is still
// acknowledged, but only the second must be missing from flash.
TEST(ConfiguratorBootloader, BlockFaults) {
    const struct {
        const char* name;
        sim::BootloaderFaults faults;
        std::vector<Bytes> acks;
        bool secondStored;
    } cases[] = {
        {"second block not acknowledged", {.silentBlock = 2}, {{5}, {}, {5}}, false},
        {"second block refused", {.wrongAckBlock = 2, .wrongAck = 0x15}, {{5}, {0x15}, {5}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device d(configurator(2, [&](BootloaderSetup& s) { s.faults = c.faults; }));
        ASSERT_EQ(d.wake(), Bytes{1});
        d.pc.write({7});
        ASSERT_EQ(d.pc.readFor(1500), Bytes{7});
        d.pc.write({4, 0, 0, 0, 0});
        const Bytes image = testImage(3 * kBlock, 9);
        EXPECT_EQ(d.program(image), c.acks);
        // Compares the second 64-byte slice of the image with flash at 64, where it would land
        // after address 0.
        const Bytes second(image.begin() + kBlock, image.begin() + 2 * kBlock);
        EXPECT_EQ(d.flash(kBlock, kBlock) == second, c.secondStored);
    }
}

// An erase of 2000 ms overruns the PC's 1500 ms wait; the 7 arrives in the following 600 ms, since
// 1500 + 600 ≥ 2000.
TEST(ConfiguratorBootloader, EraseSlowerThanThePcWaits) {
    Device d(configurator(2, [](BootloaderSetup& s) { s.eraseMs = 2000; }));
    ASSERT_EQ(d.wake(), Bytes{1});
    d.pc.write({7});
    EXPECT_TRUE(d.pc.readFor(1500).empty());
    EXPECT_EQ(d.pc.readFor(600), Bytes{7});
}

TEST(ConfiguratorBootloader, AdapterPulledMidUpdateLeavesItInTheBootloader) {
    // After two acknowledged blocks the adapter counts as pulled, so the third write fails with
    // IoError.
    Device d(configurator(2, [](BootloaderSetup& s) { s.faults.pullAfterBlocks = 2; }));
    ASSERT_EQ(d.wake(), Bytes{1});
    d.pc.write({7});
    ASSERT_EQ(d.pc.readFor(1500), Bytes{7});
    d.pc.write({4, 0, 0, 0, 0});
    const Bytes image = testImage(4 * kBlock, 3);
    for (int block = 0; block < 2; ++block) {
        d.pc.write(BootloaderPc::command(
            5, Bytes(image.begin() + block * kBlock, image.begin() + (block + 1) * kBlock)));
        EXPECT_EQ(d.pc.readFor(100), Bytes{5});
    }
    EXPECT_EQ(d.pc.tryWrite(BootloaderPc::command(5, Bytes(kBlock, 0))), FtStatus::IoError);

    // Plugged in again: no firmware answers, the bootloader takes a new attempt.
    d.h.configurator->pulled = false;
    d.pc.sleep(1000);
    // Programming after an erase left no runnable firmware: the version frame gets no reply within
    // 200 ms, yet the bootloader still wakes.
    EXPECT_TRUE(d.h.exchange({4, 2}, 200).empty());
    EXPECT_EQ(d.wake(), Bytes{1});
    d.pc.write({255});
    EXPECT_EQ(d.pc.readFor(20), Bytes{255});
}

// The erase alone is enough: after it, neither a reset nor a version frame is answered for 1000
// ms.
TEST(ConfiguratorBootloader, AnUnfinishedUpdateHasNoFirmwareToStart) {
    Device d;
    ASSERT_EQ(d.wake(), Bytes{1});
    d.pc.write({7});
    ASSERT_EQ(d.pc.readFor(1500), Bytes{7});
    // The PC gives up here. Whatever it sends, only "BOOTLDR" gets an answer.
    d.pc.sleep(500);
    d.pc.write({0, 2});
    d.pc.write({4, 2});
    EXPECT_TRUE(d.pc.readFor(1000).empty());
    EXPECT_EQ(d.wake(), Bytes{1});
}

TEST(ConfiguratorBootloader, ADeviceThatStaysInItsBootloader) {
    // With staysInBootloader, 255 brings no reply and no firmware runs afterwards, but a new wake
    // still gets 1.
    Device d(configurator(2, [](BootloaderSetup& s) { s.faults.staysInBootloader = true; }));
    ASSERT_EQ(d.wake(), Bytes{1});
    d.pc.write({255});
    EXPECT_TRUE(d.pc.readFor(100).empty());
    EXPECT_TRUE(d.h.exchange({4, 2}, 200).empty());
    EXPECT_EQ(d.wake(), Bytes{1});
}

TEST(ConfiguratorBootloader, UnitAnswersAreLostWhileTheBootloaderRuns) {
    auto inst = std::make_shared<Installation>();
    inst->addFactoryUnit(14, 47);
    Device d(inst);
    // A request to unit 14; the reset right after it means its answer arrives while the bootloader
    // runs.
    d.h.write(busFrame(7, withCheck({1, 14, 255, 7, 0, 9})));
    d.pc.write({0, 2}); // before the unit's answer reaches the configurator
    d.pc.sleep(2);
    d.pc.write("BOOTLDR");
    EXPECT_EQ(d.pc.readFor(200), Bytes{1});
    d.pc.write({255});
    EXPECT_EQ(d.pc.readFor(20), Bytes{255});
    // 6 is the poll reply when nothing waits, so the unit's answer was not kept.
    EXPECT_EQ(d.h.exchange({2, 2}), Bytes{6});
}

} // namespace
} // namespace vesk::test
