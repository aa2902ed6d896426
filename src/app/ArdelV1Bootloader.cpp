/*
 * Programs a version 1 Ardel controller through its bootloader using a BootloaderSession. It
 * restarts the firmware, sends "BOOTLDR" while the bootloader listens, then checks the greeting
 * and the reported device name. It then writes the image's program blocks and, if present, its
 * second area byte by byte, and sends the leave command. An empty result means success; otherwise
 * the first failing step returns the message to show.
 */
#include "app/BootloaderSession.h"
#include "app/FirmwareBootloaders.h"
#include "controllers/ArdelV1Protocol.h"

namespace vesk {

namespace {
constexpr int kGreetingRounds = 100;
constexpr int kAckMs = 100;
constexpr uint8_t kBlockAck = 5;
constexpr uint8_t kEepromByte = 8; // [8, byte], acknowledged with 8
constexpr uint8_t kLeave = 255;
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
    // The second purge discards whatever arrived around the restart, so the greeting read next
    // comes after "BOOTLDR".
    clock.sleepMs(2);
    link.purge();
    if (!s.sendText("BOOTLDR"))
        return s.linkFailure();
    const std::optional<uint8_t> greeting = s.awaitGreeting(kGreetingRounds);
    if (s.linkFailed())
        return s.linkFailure();
    if (QString problem = BootloaderSession::greetingProblem(greeting); !problem.isEmpty())
        return problem;

    // [3] asks for the device name. After a 20 ms pause, up to 100 bytes are read with a budget of
    // 0.
    if (!s.send({3}))
        return s.linkFailure();
    clock.sleepMs(20);
    const std::vector<uint8_t> name = s.readUpTo(100, 0);
    if (s.linkFailed())
        return s.linkFailure();
    if (name.empty())
        return QStringLiteral("Bootloader nehlásí typ");
    if (auto wrong =
            s.checkIdentity(name, device.identification,
                            QStringLiteral("Zařízení není \"%1\", odpověď:").arg(device.identification)))
        return *wrong;

    // One address frame sets the start, and blocks then follow back to back, each acknowledged
    // with 5 within 100 ms. For example, with 256-byte blocks and first block 3, the address sent
    // is 768.
    s.startBlocks(range->count());
    if (!s.sendAddress(range->first * blockSize))
        return s.linkFailure();
    for (uint32_t b = range->first; b <= range->last; ++b) {
        if (s.stopped())
            return kFirmwareUpdateStopped;
        if (!s.sendBlock(image.block(b, blockSize)))
            return s.linkFailure();
        const std::optional<uint8_t> ack = s.waitByte(kAckMs);
        if (s.linkFailed())
            return s.linkFailure();
        if (!ack)
            return QStringLiteral("Ardel neodpovídá při programování na adrese 0x") +
                   HexText(b * blockSize, 6);
        if (*ack != kBlockAck)
            return QStringLiteral("Chybná odpověď při zápisu do paměti:") + QString::number(*ack);
        // The gauge counts from 1, so the block at range->first reports 1.
        s.blockDone(b - range->first + 1);
    }

    // Each byte goes as [8, byte] and must be echoed with 8. Writing stops at secondHighestEnd or
    // the end of the second buffer, whichever comes first.
    if (image.secondHasData()) {
        if (!s.sendAddress(image.secondLowest))
            return s.linkFailure();
        for (uint32_t a = image.secondLowest; a < image.secondHighestEnd && a < image.second.size(); ++a) {
            if (s.stopped())
                return kFirmwareUpdateStopped;
            if (!s.send({kEepromByte, image.second[a]}))
                return s.linkFailure();
            const std::optional<uint8_t> ack = s.waitByte(kAckMs);
            if (s.linkFailed())
                return s.linkFailure();
            if (!ack)
                return QStringLiteral("Ardel neodpovídá při programování EEPROM na adrese 0x") +
                       HexText(a, 2);
            if (*ack != kEepromByte)
                return QStringLiteral("Chybná odpověď při zápisu do paměti:") + QString::number(*ack);
        }
    }
    // [255] leaves the bootloader; no answer is awaited.
    if (!s.send({kLeave}))
        return s.linkFailure();
    return {};
}

} // namespace vesk
