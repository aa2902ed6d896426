#include "firmware/BootloaderSession.h"
#include "firmware/FirmwareBootloaders.h"
#include "link/ArdelV1Protocol.h"

namespace vesk {

namespace {
constexpr int kGreetingRounds = 100;
constexpr uint8_t kEepromByte = 8; // [8, byte], acknowledged with 8
} // namespace

QString UpdateArdelV1(Link& link, Interaction& ui, const FirmwareImage& image) {
    if (!link.isOpen())
        return QStringLiteral("FT nebyl nalezen (FT232)");
    const FirmwareDevice& device = FirmwareDeviceFor(FirmwareTarget::ArdelV1);
    const auto blockSize = static_cast<uint32_t>(device.blockSize);
    const std::optional<BlockRange> range = image.blocks(blockSize);
    if (!range)
        return kHexNoData; // nothing is sent for an image without data
    Clock& clock = link.clock();
    BootloaderSession s(link, ui);

    // The firmware restarts on its restart command; its bootloader then listens briefly for
    // "BOOTLDR" before starting the firmware again.
    link.purge();
    clock.sleepMs(100);
    if (!s.send(V1Frame(V1Command::Restart)))
        return s.linkFailure();
    clock.sleepMs(2);
    link.purge();
    // The restart is acknowledged with the 2-byte status "done" before the controller restarts.
    if (QString error = s.wake(kGreetingRounds, {kV1Done, 2}); !error.isEmpty())
        return error;
    if (QString error = s.identify(device.identification, QStringLiteral("Bootloader nehlásí typ"));
        !error.isEmpty())
        return error;

    s.startBlocks(range->count());
    if (QString error = s.writeBlocks(image, range->first, range->last, blockSize, range->first * blockSize,
                                      QStringLiteral("Ardel neodpovídá při programování na adrese 0x"));
        !error.isEmpty())
        return error;

    // The EEPROM, byte by byte from the lowest address the file gives it.
    if (image.secondHasData()) {
        if (!s.sendAddress(image.secondLowest))
            return s.linkFailure();
        for (uint32_t a = image.secondLowest; a < image.secondHighestEnd && a < image.second.size(); ++a) {
            if (s.stopped())
                return kFirmwareUpdateStopped;
            if (!s.send({kEepromByte, image.second[a]}))
                return s.linkFailure();
            if (QString error = s.acknowledged(
                    kEepromByte,
                    QStringLiteral("Ardel neodpovídá při programování EEPROM na adrese 0x") + HexText(a, 2));
                !error.isEmpty())
                return error;
        }
    }
    return s.leave();
}

} // namespace vesk
