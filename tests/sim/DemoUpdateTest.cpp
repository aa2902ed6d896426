/*
 * Drives two of the demo adapters through a firmware update from the PC's side, using BootloaderPc
 * on a virtual clock. Each test opens an adapter by its description, enters the loader by writing
 * the text BOOTLDR, reads the loader's text, writes four test blocks, and then asks the running
 * firmware a question to see the update.
 */
#include "sim/BootloaderPc.h"

#include "sim/Demo.h"

namespace vesk::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Returns the first listed adapter whose description matches exactly, or null. The open status is
// not looked at, so callers test only the pointer.
std::unique_ptr<Transport> openAdapter(AdapterSource& source, const QString& description) {
    for (const AdapterInfo& a : source.list()) {
        if (a.description == description) {
            FtStatus status = FtStatus::OtherError;
            return source.open(a, status);
        }
    }
    return nullptr;
}

void programBlocks(BootloaderPc& pc, size_t blocks) {
    pc.write({4, 0, 0, 0, 0});
    for (size_t i = 0; i < blocks; ++i) {
        // Each block is built by testImage from its index, so the four blocks differ. Each must be
        // acknowledged by the single byte 5 within 100 ms.
        pc.write(BootloaderPc::command(5, testImage(64, static_cast<uint8_t>(i))));
        ASSERT_EQ(pc.readFor(100), Bytes{5});
    }
}

TEST(DemoUpdate, TheConfiguratorTakesNewFirmware) {
    VirtualClock clock;
    auto source = sim::makeDemoAdapterSource(clock);
    auto link = openAdapter(*source, QStringLiteral("Vesk configurator v2"));
    ASSERT_TRUE(link);
    BootloaderPc pc(*link, clock);
    pc.write({4, 2});
    EXPECT_EQ(pc.readFor(20), (Bytes{10, 24, 3, 12}));
    pc.write({0, 2});
    pc.sleep(2);
    pc.write("BOOTLDR");
    ASSERT_EQ(pc.readFor(200), Bytes{1});
    pc.write({3});
    EXPECT_EQ(pc.readFor(200), BootloaderPc::text("Vesk configurator v.2"));
    pc.write({7});
    ASSERT_EQ(pc.readFor(1500), Bytes{7});
    programBlocks(pc, 4);
    pc.write({255});
    EXPECT_EQ(pc.readFor(20), Bytes{255});
    pc.write({4, 2});
    // The query from the start of the test now gets a different answer, which shows the new image
    // runs.
    EXPECT_EQ(pc.readFor(20), (Bytes{10, 25, 5, 20}));
}

TEST(DemoUpdate, TheVersion1ControllerTakesNewFirmware) {
    VirtualClock clock;
    auto source = sim::makeDemoAdapterSource(clock);
    auto link = openAdapter(*source, QStringLiteral("Pristupovy system v.1"));
    ASSERT_TRUE(link);
    BootloaderPc pc(*link, clock);
    pc.write({23, 23});
    pc.sleep(2);
    // Drops whatever arrived before the loader is asked for, so the next read sees only the
    // loader's reply.
    pc.purge();
    pc.write("BOOTLDR");
    ASSERT_EQ(pc.readUpTo(1, 1000), Bytes{1});
    pc.write({3});
    pc.sleep(20);
    // The reply gets 20 ms to arrive before the loader's text is read.
    EXPECT_EQ(pc.readUpTo(100, 0), BootloaderPc::text("Pristupovy system 2011"));
    programBlocks(pc, 4);
    pc.write({255});
    pc.sleep(5);
    pc.write({8, 8});
    const Bytes version = pc.readFor(50);
    ASSERT_EQ(version.size(), 7u);
    // The version reply is seven bytes long, and only its first four are compared.
    EXPECT_EQ(Bytes(version.begin(), version.begin() + 4), (Bytes{8, 20, 5, 25}));
}

} // namespace
} // namespace vesk::test
