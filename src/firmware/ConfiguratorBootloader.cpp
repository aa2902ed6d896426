#include "firmware/BootloaderSession.h"
#include "firmware/FirmwareBootloaders.h"

namespace vesk {

namespace {
constexpr uint32_t kBlockSize = 64;
constexpr int kEraseMs = 1500;
constexpr uint8_t kErase = 7; // acknowledged with 7
} // namespace

QString UpdateConfigurator(Link& link, Interaction& ui, const FirmwareImage& image,
                           const QString& deviceName) {
    if (!link.ready())
        return QStringLiteral("Konfigurátor nebyl nalezen (FT232)");
    // Checked before the erase: an image without data would leave an empty configurator.
    const std::optional<BlockRange> range = image.blocks(kBlockSize);
    if (!range)
        return kHexNoData;
    Clock& clock = link.clock();
    BootloaderSession s(link, ui);
    s.startBlocks(range->count());

    // The configurator restarts on its reset frame; "BOOTLDR" keeps it in its bootloader, which
    // answers 1. Without a bootloader the restarted firmware answers the reset with 255.
    link.purge();
    clock.sleepMs(100);
    link.purge();
    if (!s.send({0, 2}))
        return s.linkFailure();
    clock.sleepMs(2);
    if (!s.sendText("BOOTLDR"))
        return s.linkFailure();
    const std::optional<uint8_t> greeting = s.waitByte(200);
    if (s.linkFailed())
        return s.linkFailure();
    if (QString problem = BootloaderSession::greetingProblem(greeting); !problem.isEmpty())
        return problem;

    // Its name comes slower than the controllers': the first byte within 200 ms, the rest 5 ms on.
    if (!s.send({3}))
        return s.linkFailure();
    std::vector<uint8_t> name;
    if (const std::optional<uint8_t> first = s.waitByte(200)) {
        name.push_back(*first);
        clock.sleepMs(5);
        const std::vector<uint8_t> rest = s.readUpTo(1023, 0);
        name.insert(name.end(), rest.begin(), rest.end());
    }
    if (s.linkFailed())
        return s.linkFailure();
    if (QString error = s.checkIdentity(name, deviceName, false); !error.isEmpty())
        return error;

    if (!s.send({kErase}))
        return s.linkFailure();
    const std::optional<uint8_t> erased = s.waitByte(kEraseMs);
    if (s.linkFailed())
        return s.linkFailure();
    if (!erased)
        return QStringLiteral("Konfigurátor neodpovídá - smazání paměti selhalo");
    if (*erased != kErase)
        return QStringLiteral("Chybná odpověď při smazání paměti:") + QString::number(*erased);

    if (QString error =
            s.writeBlocks(image, range->first, range->last, kBlockSize, range->first * kBlockSize,
                          QStringLiteral("Konfigurátor neodpovídá při programování na adrese 0x"));
        !error.isEmpty())
        return error;
    return s.leave();
}

} // namespace vesk
