// Updates of the simulated devices through the whole operation: the adapter is reopened, the
// HEX file loaded and the bootloader of each target taken through its conversation.
#include "session/DeviceContext.h"
#include "firmware/FirmwareBootloaders.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/IntelHex.h"
#include "link/ArdelV1Protocol.h"
#include "sim/Ardel2015UsbPort.h"
#include "sim/ArdelV1Controller.h"
#include "sim/ArdelV1UsbPort.h"
#include "sim/Configurator.h"
#include "sim/Demo.h"
#include "sim/SimAdapterSource.h"

#include "support/FirmwareTestHex.h"
#include "support/QtPrint.h"
#include "support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using namespace test;

// A firmware with data in several pages, a gap and a short last record.
QByteArray firmwareHex(uint32_t start, uint32_t length, uint8_t pattern) {
    // Writes 16-byte data records from start to start + length, leaving out 0x300..0x4FF relative
    // to start, and appends no end record. For example, a length of 0x2345 ends with a 5-byte
    // record at 0x2340.
    QByteArray text;
    // Starting at 0xFFFF forces a linear-address record before the first data whenever start lies
    // below 0xFFFF0000, and another at each 64 KiB crossing.
    uint16_t upper = 0xFFFF;
    for (uint32_t a = start; a < start + length; a += 16) {
        if (a >= start + 0x300 && a < start + 0x500)
            continue; // a gap: left erased
        if (a >> 16 != upper) {
            upper = static_cast<uint16_t>(a >> 16);
            text += HexLinear(upper);
        }
        const uint32_t n = std::min<uint32_t>(16, start + length - a);
        std::vector<uint8_t> data(n);
        for (uint32_t i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>((a + i) * 7 + pattern);
        // Only the low 16 bits go in the record; the high bits come from the last linear record.
        text += HexData(static_cast<uint16_t>(a), data);
    }
    return text;
}

struct FirmwareEndToEndTest : ::testing::Test {
    VirtualClock clock;
    ScriptedInteraction ui;
    DeviceContext ctx{clock, ui};
    sim::SimAdapterSource* source = nullptr;
    std::shared_ptr<sim::Configurator> configurator;
    std::shared_ptr<sim::ArdelV1UsbPort> ardel1;
    std::shared_ptr<sim::Ardel2015UsbPort> ardel2015;
    QTemporaryDir dir;
    FirmwareRequest request;
    FirmwareUpdateHooks hooks;

    void SetUp() override {
        std::unique_ptr<AdapterSource> demo = sim::makeDemoAdapterSource(clock);
        // Taken before the move at the catalog, which then owns the source; source stays a
        // non-owning view.
        source = dynamic_cast<sim::SimAdapterSource*>(demo.get());
        ASSERT_TRUE(source);
        configurator = std::dynamic_pointer_cast<sim::Configurator>(source->device("Vesk configurator v2"));
        ardel1 = std::dynamic_pointer_cast<sim::ArdelV1UsbPort>(source->device("Pristupovy system v.1"));
        ardel2015 = std::dynamic_pointer_cast<sim::Ardel2015UsbPort>(source->device("Pristupovy system v.2"));
        ASSERT_TRUE(configurator && ardel1 && ardel2015);
        ctx.catalog.addSource(std::move(demo));
        // With the settling wait off, one timer tick fills the device list at once.
        ctx.devices.setSettlingWait(false);
        ctx.devices.DeviceListTimerTimer();
        request.baseDir = dir.path();
    }
    void select(const QString& description) {
        // A description that is not in the list gives index -1, and the assertion on the selected
        // text then fails.
        ctx.devices.setSelectedIndex(static_cast<int>(ctx.devices.items().indexOf(description)));
        ASSERT_EQ(ctx.devices.selectedText(), description);
    }
    // Writes the file where FirmwareHexPath places it and parses the same text with the device's
    // layout. The test thus compares against the image the loader itself produces.
    FirmwareImage writeFirmware(const FirmwareDevice& device, const QByteArray& text) {
        QDir(dir.path()).mkpath(QStringLiteral("Firmware"));
        QFile f(FirmwareHexPath(device, dir.path()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        FirmwareImage image;
        EXPECT_EQ(LoadHex(text, device.layout, image), QString());
        return image;
    }
    FirmwareOutcome update() {
        // Answers Yes to the confirmation question, which the update asks before anything is sent.
        ui.answers = {Answer::Yes};
        return FirmwareBtnClick(ctx, request, hooks);
    }
    // The flash holds the image over [from, to).
    static void expectFlash(std::span<const uint8_t> flash, const FirmwareImage& image, size_t from,
                            size_t to) {
        // Bytes are compared over [from, to), stopping at the first difference with its address in
        // hex.
        ASSERT_LE(to, flash.size());
        for (size_t a = from; a < to; ++a)
            ASSERT_EQ(flash[a], image.image[a]) << "first difference at 0x" << std::hex << a;
    }
};

TEST_F(FirmwareEndToEndTest, ConfiguratorFlashEqualsTheImage) {
    const FirmwareDevice& device = FirmwareDeviceFor(FirmwareTarget::ConfiguratorV2);
    const FirmwareImage image = writeFirmware(device, firmwareHex(0, 0x2345, 3) + HexEnd());
    select(QStringLiteral("Vesk configurator v2"));
    EXPECT_EQ(update(), FirmwareOutcome::Done) << ui.messageTexts().join('\n').toStdString();
    const auto flash = configurator->bootloader().flash().bytes();
    expectFlash(flash, image, 0, flash.size()); // erased first: everything else is 0xFF too
    EXPECT_TRUE(configurator->bootloader().firmwareIntact());
    EXPECT_TRUE(ui.messageTexts().value(0).startsWith(kFirmwareUpdateDone));
}

// A 128 KiB firmware (an Ardel v1's) offered to the 64 KiB configurator: refused before the
// bootloader is woken, the configurator's firmware untouched.
TEST_F(FirmwareEndToEndTest, FirmwareForALargerDeviceIsRefusedBeforeAnythingIsSent) {
    const FirmwareDevice& device = FirmwareDeviceFor(FirmwareTarget::ConfiguratorV2);
    QDir(dir.path()).mkpath(QStringLiteral("Firmware"));
    QFile f(FirmwareHexPath(device, dir.path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 0x20000 bytes of data, twice the configurator's 0x10000, which HexBeyondDeviceError is given
    // below.
    f.write(firmwareHex(0, 0x20000, 5) + HexEnd());
    f.close();
    select(QStringLiteral("Vesk configurator v2"));
    EXPECT_NE(update(), FirmwareOutcome::Done);
    EXPECT_TRUE(ui.messageTexts().join('\n').contains(HexBeyondDeviceError(0x10000, device.layout)))
        << ui.messageTexts().join('\n').toStdString();
    // No handshake means the bootloader never saw a byte.
    EXPECT_EQ(configurator->bootloader().stats().handshakes, 0);
    EXPECT_TRUE(configurator->bootloader().firmwareIntact());
}

TEST_F(FirmwareEndToEndTest, ArdelV1FlashAndEepromEqualTheImage) {
    const FirmwareDevice& device = FirmwareDeviceFor(FirmwareTarget::ArdelV1);
    // The upper address 0x00F0 places these 8 bytes in the EEPROM at 0x40..0x47.
    const QByteArray eeprom = HexLinear(0x00F0) + HexData(0x0040, Ramp(8, 0xA0));
    const FirmwareImage image = writeFirmware(device, firmwareHex(0x400, 0x1234, 9) + eeprom + HexEnd());
    select(QStringLiteral("Pristupovy system v.1"));
    // A found unit is added so that the test can check the update empties the list.
    ctx.units.appendFoundUnit(7, 39);
    // The restart's status reaches the PC after the purge that should drop it, as it does when
    // the adapter's latency timer holds it: it must not be taken for the bootloader's answer.
    ardel1->faults.restartReplyMs = 4;
    EXPECT_EQ(update(), FirmwareOutcome::Done) << ui.messageTexts().join('\n').toStdString();
    sim::Bootloader& boot = ardel1->bootloader();
    // Only the 64-byte blocks from the first to the last block holding data are compared, whole.
    const auto range = image.blocks(64);
    expectFlash(boot.flash().bytes(), image, range->first * 64, (range->last + 1) * 64);
    EXPECT_EQ(std::vector<uint8_t>(boot.eeprom().begin() + 0x40, boot.eeprom().begin() + 0x48),
              Ramp(8, 0xA0));
    EXPECT_TRUE(boot.firmwareIntact());
    EXPECT_TRUE(ctx.units.empty());
    // The controller runs again and shows the date it was given before.
    EXPECT_TRUE(ardel1->controller().displayText.startsWith(QStringLiteral("F ")));
}

TEST_F(FirmwareEndToEndTest, Ardel2015FlashEqualsTheImageWhereItsBootloaderWrites) {
    const FirmwareDevice& device = FirmwareDeviceFor(FirmwareTarget::Ardel2015);
    const FirmwareImage image = writeFirmware(device, firmwareHex(0, 0x3456, 5) + HexEnd());
    select(QStringLiteral("Pristupovy system v.2"));
    EXPECT_EQ(update(), FirmwareOutcome::Done) << ui.messageTexts().join('\n').toStdString();
    sim::Bootloader& boot = ardel2015->bootloader();
    // Bytes below the bootloader's first programmable byte are not written, so the comparison
    // starts there.
    const size_t from = boot.setup.firstByte();
    expectFlash(boot.flash().bytes(), image, from, 0x3456);
    // Zero protected bytes shows that no block outside the announced range was sent.
    EXPECT_EQ(boot.stats().protectedBytes, 0) << "nothing sent outside the announced range";
    EXPECT_TRUE(boot.firmwareIntact());
}

TEST_F(FirmwareEndToEndTest, PulledAdapterIsReportedAndASecondAttemptSucceeds) {
    const FirmwareDevice& device = FirmwareDeviceFor(FirmwareTarget::ConfiguratorV2);
    const FirmwareImage image = writeFirmware(device, firmwareHex(0, 0x1000, 1) + HexEnd());
    select(QStringLiteral("Vesk configurator v2"));
    // The simulated adapter is pulled after 10 blocks of the 0x1000-byte image.
    configurator->bootloader().setup.faults.pullAfterBlocks = 10;

    EXPECT_EQ(update(), FirmwareOutcome::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(kFirmwareUpdateFailed + QStringLiteral("\r\nChyba FTDI:")))
        << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("General IO error")));
    // The interrupted write leaves the firmware broken, which is why the second attempt must
    // succeed through the bootloader.
    EXPECT_FALSE(configurator->bootloader().firmwareIntact());

    // Plugged in again, still in its bootloader.
    configurator->bootloader().setup.faults.pullAfterBlocks = 0;
    // Both the fault and the pulled flag are cleared so that the adapter can be opened again.
    configurator->pulled = false;
    ui = ScriptedInteraction();
    EXPECT_EQ(update(), FirmwareOutcome::Done) << ui.messageTexts().join('\n').toStdString();
    const auto flash = configurator->bootloader().flash().bytes();
    expectFlash(flash, image, 0, flash.size());
    EXPECT_TRUE(configurator->bootloader().firmwareIntact());
}

TEST_F(FirmwareEndToEndTest, ControllerPulledMidUpdateTakesTheSecondAttempt) {
    const FirmwareDevice& device = FirmwareDeviceFor(FirmwareTarget::ArdelV1);
    const FirmwareImage image = writeFirmware(device, firmwareHex(0, 0x2000, 4) + HexEnd());
    select(QStringLiteral("Pristupovy system v.1"));
    // 0x2000 bytes are 128 blocks of 64, so the pull after 20 interrupts the update early.
    ardel1->bootloader().setup.faults.pullAfterBlocks = 20;
    EXPECT_EQ(update(), FirmwareOutcome::Failed);
    EXPECT_TRUE(ui.messageTexts().value(0).contains(QStringLiteral("General IO error")));

    ardel1->bootloader().setup.faults.pullAfterBlocks = 0;
    ardel1->pulled = false;
    ui = ScriptedInteraction();
    EXPECT_EQ(update(), FirmwareOutcome::Done) << ui.messageTexts().join('\n').toStdString();
    // After the retry the whole image range matches, not just the blocks after the interruption.
    expectFlash(ardel1->bootloader().flash().bytes(), image, 0, 0x2000);
}

} // namespace
} // namespace vesk
