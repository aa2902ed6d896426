#include "firmware/BootloaderSession.h"
#include "firmware/FirmwareBootloaders.h"
#include "link/BusMessage.h"

#include <algorithm>

namespace vesk {

namespace {

constexpr int kGreetingRounds = 40;
constexpr int kMemoryInfoLength = 13;
constexpr uint32_t kBlockSize = 256;

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// A controller message, when one comes: 4 bytes, then the rest of its own length.
void dropAnswer(BootloaderSession& s, int budgetMs) {
    uint8_t head[4] = {};
    int got = 0;
    const int remaining = s.link().readTimed(std::span<uint8_t>(head), budgetMs, got);
    if (got == 4 && head[3] > 4)
        s.readUpTo(head[3] - 4, remaining);
}

} // namespace

QString UpdateArdel2015(Link& link, Interaction& ui, const FirmwareImage& image) {
    if (!link.isOpen())
        return QStringLiteral("FT nebyl nalezen (FT232)");
    const FirmwareDevice& device = FirmwareDeviceFor(FirmwareTarget::Ardel2015);
    if (!image.blocks(kBlockSize))
        return kHexNoData; // nothing is sent for an image without data
    Clock& clock = link.clock();
    BootloaderSession s(link, ui);

    // Restart (command 11 to unit 1); a controller already in its bootloader does not answer.
    link.purge();
    clock.sleepMs(100);
    const uint8_t body[] = {bus::cmd::kRestart};
    if (!s.send(MakeBusMessage(bus::kTypeRequest, 1, bus::kPcAddress, 0, body)))
        return s.linkFailure();
    dropAnswer(s, 100);
    clock.sleepMs(2);
    if (QString error = s.wake(kGreetingRounds); !error.isEmpty())
        return error;
    if (QString error = s.identify(device.identification); !error.isEmpty())
        return error;

    // [2] -> 13 bytes: block size at 3-4, lowest and highest programmable word at 5-8 and 9-12.
    if (!s.send({2}))
        return s.linkFailure();
    const std::vector<uint8_t> info = s.readUpTo(kMemoryInfoLength, 20);
    if (s.linkFailed())
        return s.linkFailure();
    if (info.size() < kMemoryInfoLength)
        return QStringLiteral("Bootloader nehlásí informace o paměti");
    const uint32_t blockSize = uint32_t{info[3]} << 8 | info[4];
    if (blockSize != kBlockSize)
        return QStringLiteral("Bootloader hlásí chybnou informace o paměti BS=0x") + HexText(blockSize, 2);
    const std::optional<BlockRange> range = Ardel2015Blocks(image, be32(info, 5), be32(info, 9));
    if (!range) {
        s.send({255});
        return kHexNoData;
    }

    // The block holding the lowest address carries the reset vector: it goes last, once
    // everything it may jump to is in place. Addresses are the bootloader's words.
    const QString noAnswer = QStringLiteral("Ardel neodpovídá při programování na adrese 0x");
    const uint32_t resetBlock = range->first;
    s.startBlocks(range->count());
    if (resetBlock < range->last) {
        if (QString error = s.writeBlocks(image, resetBlock + 1, range->last, kBlockSize,
                                          (resetBlock + 1) * kBlockSize / 2, noAnswer);
            !error.isEmpty())
            return error;
    }
    if (QString error =
            s.writeBlocks(image, resetBlock, resetBlock, kBlockSize, resetBlock * kBlockSize / 2, noAnswer);
        !error.isEmpty())
        return error;
    return s.leave();
}

} // namespace vesk
