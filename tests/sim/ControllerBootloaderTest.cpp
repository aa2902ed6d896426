/*
 * Tests two controller bootloaders from the PC side. The first is a version 1 controller behind
 * ArdelV1UsbPort: restart frame 23 followed by "BOOTLDR" switches to its bootloader, which
 * programs flash and EEPROM before the firmware runs again. The second is an Ardel 2015 bootloader
 * alone on a BootloaderEndpoint at 115200, restarted when the fixture is built. Each fixture wires
 * its device to a SimTransport and a BootloaderPc on one VirtualClock. framed() adds the check
 * byte that firmware frames carry; range() slices flash and EEPROM images.
 */
#include "sim/ArdelV1UsbPort.h"
#include "sim/BootloaderEndpoint.h"
#include "sim/BootloaderPc.h"
#include "sim/SimTransport.h"

#include "cipher/FactorySettings.h"

namespace vesk::test {
namespace {

using Bytes = std::vector<uint8_t>;
using sim::BootloaderSetup;

// The check byte is the byte sum modulo 256: {23} becomes {23, 23}, and the firmware's {5, 5}
// reply is framed({5}).
Bytes framed(Bytes body) {
    uint8_t s = 0;
    for (uint8_t b : body)
        s = static_cast<uint8_t>(s + b);
    body.push_back(s);
    return body;
}

// from + n must not exceed bytes.size().
Bytes range(std::span<const uint8_t> bytes, size_t from, size_t n) {
    return Bytes(bytes.begin() + static_cast<ptrdiff_t>(from),
                 bytes.begin() + static_cast<ptrdiff_t>(from + n));
}

// A version 1 controller on its USB port, and the PC at the other end.
struct ArdelV1 {
    // Declaration order is construction order: clock and port must exist before link, and link
    // before pc.
    VirtualClock clock;
    std::shared_ptr<sim::ArdelV1Controller> controller = std::make_shared<sim::ArdelV1Controller>();
    std::shared_ptr<sim::ArdelV1UsbPort> port = std::make_shared<sim::ArdelV1UsbPort>(controller);
    sim::SimTransport link{port, clock};
    BootloaderPc pc{link, clock};

    sim::Bootloader& boot() { return port->bootloader(); }
    Bytes flash(size_t from, size_t n) { return range(boot().flash().bytes(), from, n); }

    // Restart command 23, then "BOOTLDR" 2 ms later behind a purge; the first byte within the
    // 10 s the PC waits.
    Bytes wake() {
        // The purge after the 2 ms pause drops the firmware's answer to the restart, so readUpTo's
        // single byte is the bootloader's.
        pc.purge();
        pc.sleep(100);
        pc.write(framed({23}));
        pc.sleep(2);
        pc.purge();
        pc.write("BOOTLDR");
        return pc.readUpTo(1, 10000);
    }
    std::vector<Bytes> program(uint32_t address, const Bytes& image) {
        // Command 4 carries the start address big-endian; the following [5, data] blocks go on
        // from there without a new address.
        pc.write({4, static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                  static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)});
        std::vector<Bytes> acks;
        for (size_t at = 0; at < image.size(); at += 64) {
            pc.write(BootloaderPc::command(5, range(image, at, 64)));
            acks.push_back(pc.readFor(100));
        }
        return acks;
    }
};

TEST(ArdelV1Bootloader, UpdateConversationByteForByte) {
    ArdelV1 d;
    d.boot().setup.firmwareAfterUpdate = QDate(2025, 5, 20);
    // The page below the one programmed at 0x400; it must come through the update unchanged.
    const Bytes oldPage0 = d.flash(0, 0x400);

    EXPECT_EQ(d.wake(), Bytes{1});
    d.pc.write({3});
    d.pc.sleep(20);
    EXPECT_EQ(d.pc.readUpTo(100, 0), BootloaderPc::text("Pristupovy system 2011"));
    const Bytes image = testImage(3 * 64, 5);
    EXPECT_EQ(d.program(0x400, image), (std::vector<Bytes>{{5}, {5}, {5}}));
    // EEPROM pass: the address relative to the region, then one byte per [8, b].
    d.pc.write({4, 0, 0, 0, 32});
    for (uint8_t b : {'N', 'o', 'v', 'y'}) {
        d.pc.write({8, b});
        EXPECT_EQ(d.pc.readFor(100), Bytes{8});
    }
    d.pc.write({255});
    // This end command gets no reply, unlike the configurator bootloader's 255.
    EXPECT_TRUE(d.pc.readFor(50).empty());

    // The new firmware: its version, no cards, the configuration from the EEPROM.
    d.pc.write(framed({8}));
    // Version bytes 20, 5, 25 come from firmwareAfterUpdate 2025-5-20: day, month, year − 2000.
    // The default firmware answers 15, 10, 14.
    EXPECT_EQ(d.pc.readFor(50), framed({8, 20, 5, 25, 0xE8, 0x03}));
    d.pc.write(framed({22}));
    d.pc.sleep(200);
    EXPECT_EQ(d.pc.readFor(50), framed({22, 0, 0, 0, 0}));
    EXPECT_EQ(range(d.controller->config, 32, 4), (Bytes{'N', 'o', 'v', 'y'}));
    EXPECT_EQ(range(d.boot().eeprom(), 32, 4), (Bytes{'N', 'o', 'v', 'y'}));

    // The flash: the image where it was written, its page erased around it, the page below
    // untouched.
    EXPECT_EQ(d.flash(0x400, image.size()), image);
    // The image fills 0x400..0x4C0, and the rest of its page up to 0x800 must read erased.
    EXPECT_EQ(d.flash(0x400 + image.size(), 0x400 - image.size()), Bytes(0x400 - image.size(), 0xFF));
    EXPECT_EQ(d.flash(0, 0x400), oldPage0);
}

TEST(ArdelV1Bootloader, ASecondUpdateStoresTheNewImage) {
    ArdelV1 d;
    // Two different patterns at the same address; the second can only be stored exactly because
    // the page is erased again before it.
    for (uint8_t pattern : {11, 200}) {
        SCOPED_TRACE(int(pattern));
        const Bytes image = testImage(0x800, pattern);
        ASSERT_EQ(d.wake(), Bytes{1});
        d.program(0x1000, image);
        d.pc.write({255});
        d.pc.sleep(10);
        EXPECT_EQ(d.flash(0x1000, image.size()), image);
    }
    EXPECT_EQ(d.boot().stats().updates, 2);
}

TEST(ArdelV1Bootloader, WithoutBootldrTheFirmwareAnswersAfterTheWindow) {
    ArdelV1 d;
    d.pc.write(framed({23}));
    // The firmware answers restart at once with framed({5}), then is silent for the 50 ms read
    // while it starts.
    EXPECT_EQ(d.pc.readFor(20), (Bytes{5, 5}));
    d.pc.write(framed({8})); // the controller is still starting
    EXPECT_TRUE(d.pc.readFor(50).empty());
    d.pc.sleep(100);
    d.pc.write(framed({8}));
    EXPECT_EQ(d.pc.readFor(50), framed({8, 15, 10, 14, 0xE8, 0x03}));
}

TEST(ArdelV1Bootloader, WithoutABootloaderTheFirmwareAnswers255) {
    ArdelV1 d;
    // With no bootloader, "BOOTLDR" reaches the firmware, which replies 255 and keeps working.
    d.boot().setup.present = false;
    EXPECT_EQ(d.wake(), Bytes{255});
    d.pc.write(framed({8}));
    EXPECT_EQ(d.pc.readFor(50), framed({8, 15, 10, 14, 0xE8, 0x03}));
}

TEST(ArdelV1Bootloader, EepromByteNotAcknowledged) {
    ArdelV1 d;
    d.boot().setup.faults.silentEepromByte = 2;
    ASSERT_EQ(d.wake(), Bytes{1});
    d.pc.write({4, 0, 0, 0, 0});
    // silentEepromByte counts from 1: only the second [8, b] goes unacknowledged.
    const std::vector<Bytes> expected{{8}, {}, {8}};
    for (const Bytes& ack : expected) {
        d.pc.write({8, 0x42});
        EXPECT_EQ(d.pc.readFor(100), ack);
    }
}

TEST(ArdelV1Bootloader, AFailedUpdateLeavesItInTheBootloaderUntilTheNextAttempt) {
    ArdelV1 d;
    d.boot().setup.faults.silentBlock = 2;
    ASSERT_EQ(d.wake(), Bytes{1});
    // Programming already started, so the old firmware is gone; with no 255 the controller stays
    // in its bootloader.
    EXPECT_EQ(d.program(0, testImage(3 * 64, 1)), (std::vector<Bytes>{{5}, {}, {5}}));
    // No end command: the firmware is gone, the restart command is not understood.
    d.pc.sleep(1000);
    d.pc.write(framed({23}));
    EXPECT_TRUE(d.pc.readFor(200).empty());
    d.boot().setup.faults = {};
    EXPECT_EQ(d.wake(), Bytes{1});
    const Bytes image = testImage(3 * 64, 2);
    EXPECT_EQ(d.program(0, image), (std::vector<Bytes>{{5}, {5}, {5}}));
    d.pc.write({255});
    d.pc.sleep(5);
    EXPECT_EQ(d.flash(0, image.size()), image);
    d.pc.write(framed({8}));
    // A firmware version reply is 6 bytes plus the check byte.
    EXPECT_EQ(d.pc.readFor(50).size(), 7u);
}

// The Ardel 2015's bootloader by itself, as its port switches to it after the restart message.
struct Ardel2015 {
    VirtualClock clock;
    std::shared_ptr<sim::BootloaderEndpoint> device;
    std::unique_ptr<sim::SimTransport> link;
    std::unique_ptr<BootloaderPc> pc;

    // device->restart at the clock's current time opens the bootloader's window as soon as the
    // fixture exists.
    explicit Ardel2015(BootloaderSetup setup = BootloaderSetup::ardel2015()) {
        device = std::make_shared<sim::BootloaderEndpoint>(std::move(setup), 115200);
        link = std::make_unique<sim::SimTransport>(device, clock);
        pc = std::make_unique<BootloaderPc>(*link, clock);
        device->restart(clock.nowMs());
    }
    Bytes flash(size_t from, size_t n) { return range(device->bootloader().flash().bytes(), from, n); }
    // Sets a word address and writes one block, returning the acknowledgement within 100 ms.
    Bytes block(uint32_t wordAddress, const Bytes& data) {
        pc->write({4, static_cast<uint8_t>(wordAddress >> 24), static_cast<uint8_t>(wordAddress >> 16),
                   static_cast<uint8_t>(wordAddress >> 8), static_cast<uint8_t>(wordAddress)});
        pc->write(BootloaderPc::command(5, data));
        return pc->readFor(100);
    }
};

TEST(Ardel2015Bootloader, UpdateConversationByteForByte) {
    Ardel2015 d;
    d.pc->sleep(102); // the restart's answer did not come: "BOOTLDR" after the PC's full wait
    d.pc->write("BOOTLDR");
    EXPECT_EQ(d.pc->readUpTo(1, 4000), Bytes{1});
    d.pc->write({3});
    EXPECT_EQ(d.pc->readUpTo(100, 20), BootloaderPc::text("Pristupovy system 2015"));
    d.pc->write({2});
    // Page 1024 words, block 256, programmable words 0x400..0x153FF.
    EXPECT_EQ(d.pc->readUpTo(13, 20),
              (Bytes{2, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01, 0x53, 0xFF}));

    // First block 0x400 × 2 ÷ 256 + 1 = 9 at word 256 × 9 ÷ 2 = 0x480; block 8 comes last.
    const Bytes image = testImage(4 * 256, 21); // blocks 8..11
    d.pc->write({4, 0, 0, 0x04, 0x80});
    for (int b = 1; b < 4; ++b) {
        // Image blocks 1 to 3 follow word 0x480 in turn, each acknowledged with 5.
        d.pc->write(BootloaderPc::command(5, range(image, b * 256, 256)));
        EXPECT_EQ(d.pc->readFor(100), Bytes{5});
    }
    // Image block 0 goes last, to word 0x400, that is byte 0x800 of flash.
    EXPECT_EQ(d.block(0x400, range(image, 0, 256)), Bytes{5});
    d.pc->write({255});
    d.pc->sleep(5);
    EXPECT_EQ(d.device->firmwareStarts, 1);
    EXPECT_TRUE(d.device->lastStartUpdated);

    // The block holding the reset vector, written last into a page erased before, spoils nothing.
    EXPECT_EQ(d.flash(0x800, image.size()), image);
    EXPECT_EQ(d.flash(0x800 + image.size(), 0x800 - image.size()), Bytes(0x800 - image.size(), 0xFF));
}

TEST(Ardel2015Bootloader, KeepsItselfAndTheConfigurationWords) {
    Ardel2015 d;
    d.pc->write("BOOTLDR");
    ASSERT_EQ(d.pc->readUpTo(1, 100), Bytes{1});
    // The bottom 0x800 bytes hold words 0..0x3FF and the top 0x800 bytes end at 0x2B000. Writes
    // into either must leave the flash unchanged.
    const Bytes bottom = d.flash(0, 0x800);
    const Bytes top = d.flash(0x2A800, 0x800);
    EXPECT_EQ(d.block(0x000, Bytes(256, 0)), Bytes{5});
    EXPECT_EQ(d.block(0x15780, Bytes(256, 0)), Bytes{5}); // bytes 0x2AF00..0x2AFFF
    EXPECT_EQ(d.flash(0, 0x800), bottom);
    EXPECT_EQ(d.flash(0x2A800, 0x800), top);
    // Two refused 256-byte blocks make 512 protected bytes.
    EXPECT_EQ(d.device->bootloader().stats().protectedBytes, 512);
}

TEST(Ardel2015Bootloader, GeometryFaults) {
    const struct {
        const char* name;
        uint16_t blockSize;
        int length;
        Bytes answer;
    } cases[] = {
        {"other block size", 128, 13, {2, 0x04, 0x00, 0x00, 0x80, 0, 0, 0x04, 0x00, 0, 0x01, 0x53, 0xFF}},
        {"answer cut short", 256, 12, {2, 0x04, 0x00, 0x01, 0x00, 0, 0, 0x04, 0x00, 0, 0x01, 0x53}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BootloaderSetup setup = BootloaderSetup::ardel2015();
        // A reported block size of 128 turns bytes 3-4 into 0x00, 0x80; a length of 12 drops the
        // last byte, so readUpTo(13, …) returns only 12.
        setup.reportedBlockSize = c.blockSize;
        setup.geometryLength = c.length;
        Ardel2015 d(setup);
        d.pc->write("BOOTLDR");
        ASSERT_EQ(d.pc->readUpTo(1, 100), Bytes{1});
        d.pc->write({2});
        EXPECT_EQ(d.pc->readUpTo(13, 20), c.answer);
    }
}

TEST(Ardel2015Bootloader, TooLateForTheWindow) {
    Ardel2015 d;
    // 300 ms is past the window: the firmware starts without an update and receives "BOOTLDR" as
    // ordinary input, with no reply.
    d.pc->sleep(300);
    d.pc->write("BOOTLDR");
    EXPECT_TRUE(d.pc->readFor(500).empty());
    EXPECT_EQ(d.device->firmwareStarts, 1);
    EXPECT_FALSE(d.device->lastStartUpdated);
    EXPECT_EQ(d.device->firmwareInput, BootloaderPc::text("BOOTLDR"));
}

} // namespace
} // namespace vesk::test
