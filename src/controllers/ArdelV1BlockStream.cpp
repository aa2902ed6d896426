/*
 * Pulls 32-byte blocks from a version 1 controller over the raw USB link, one request per offset,
 * for both the card table and the access-record memory. readStream sends a command frame carrying
 * the offset, pauses briefly, and expects a 34-byte reply made of the command byte, 32 data bytes
 * and a check byte. A good reply advances the offset by 32. A bad check byte repeats the same
 * offset up to a bound, and any other reply asks the user whether to go on. The progress window
 * serves as the stop signal, and its gauge follows the offset. ReadV1Cards and ReadV1Records only
 * set the end offset and the gauge size.
 */
#include "controllers/ArdelV1BlockStream.h"

#include <algorithm>

namespace vesk {

namespace {

// How long readUpTo waits for one 34-byte reply.
constexpr int kBlockReplyMs = 50;
// The largest card table the version reply can announce: 65535 cards.
constexpr uint64_t kMaxCardBytes = 65535ull * 32;

enum class Kind { Cards, Records };

V1StreamResult readStream(Link& link, Interaction& ui, Kind kind, uint64_t endOffset, uint64_t gaugeBytes) {
    const V1Command command = kind == Kind::Cards ? V1Command::ReadCard : V1Command::ReadRecord;
    const auto code = static_cast<uint8_t>(command);
    V1StreamResult result;
    Progress& progress = ui.progress();
    const Gauge gauge = progress.loopGauge();
    // The maximum is kept at 1 or more, so a gaugeBytes of 0 still gives a valid gauge range.
    progress.setMaximum(gauge, static_cast<int>(std::max<uint64_t>(gaugeBytes, 1)));
    progress.setPosition(gauge, 0);
    progress.show();

    // A non-empty link error after a write or a read ends the stream with LinkFailed. The blocks
    // gathered so far stay in the result.
    auto linkFailed = [&] {
        if (link.error().isEmpty())
            return false;
        ui.showError(QStringLiteral("Chyba FTDI:") + link.error());
        result.end = V1StreamEnd::LinkFailed;
        return true;
    };

    uint64_t offset = 0;
    int badChecks = 0;
    // Stale bytes from before the stream are dropped, so the first reply lines up with the first
    // request.
    link.purge();
    while (offset < endOffset) {
        if (!progress.shown()) {
            result.end = V1StreamEnd::Stopped;
            return result;
        }
        // The offset is sent little-endian in four bytes: 0x12340 becomes 40 23 01 00.
        const uint8_t data[4] = {static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                                 static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24)};
        link.writeRaw(V1Frame(command, data));
        if (linkFailed())
            return result;
        link.clock().sleepMs(2);
        uint8_t reply[34] = {};
        reply[1] = 255;
        const int got = link.readUpTo(reply, 34, kBlockReplyMs);
        link.traceReceived(std::span<const uint8_t>(reply, static_cast<size_t>(got)));
        if (linkFailed())
            return result;

        // The refusal code is checked before the reply length, so a single refusal byte is enough
        // to end the stream.
        if (reply[0] == kV1Refused) {
            ui.showError(QStringLiteral("Operace není povolena - přiložte master kartu"));
            result.end = V1StreamEnd::Refused;
            return result;
        }
        if (reply[0] == code && got == 34 && V1CheckByteOk(reply)) {
            badChecks = 0;
            V1Block block{};
            std::copy_n(reply + 1, block.size(), block.begin());
            // In the card table, a block whose first byte is 255 ends the stream with Complete and
            // is not kept. In the records it is only skipped, and the read goes on to the end of
            // memory.
            if (block[0] == 255 && kind == Kind::Cards)
                return result;
            if (block[0] != 255)
                result.blocks.push_back(block);
            offset += 32;
            // The gauge is clamped to gaugeBytes because cards can run past the expected count.
            progress.setPosition(gauge, static_cast<int>(std::min(offset, gaugeBytes)));
            continue;
        }
        if (reply[0] == code) {
            // A bad check byte repeats the same offset, up to a bound.
            if (++badChecks >= kMaxV1CheckRetries) {
                ui.showError(
                    QStringLiteral("Chyba kontrolního součtu při čtení dat z adresy %1, "
                                   "čtení bylo ukončeno.\r\nZkontrolujte USB kabel a zkuste to znovu.")
                        .arg(offset));
                result.end = V1StreamEnd::BadCheck;
                return result;
            }
        } else if (ui.ask(QStringLiteral("Chyba při čtení dat. Pokračovat?"), Buttons::YesNo) !=
                   Answer::Yes) {
            result.end = V1StreamEnd::Declined;
            return result;
        }
        // Whatever is left of a bad reply must not be taken for the start of the next one.
        link.purge();
    }
    return result;
}

} // namespace

V1StreamResult ReadV1Cards(Link& link, Interaction& ui, int capacity, int expectedCards) {
    // A capacity of 0 or less reads until an empty card or the 65535-card bound. For example,
    // capacity 100 ends at 3200 bytes, and expectedCards 40 sizes the gauge at 1280.
    const uint64_t end = capacity > 0 ? static_cast<uint64_t>(capacity) * 32 : kMaxCardBytes;
    const uint64_t gauge = expectedCards > 0 ? static_cast<uint64_t>(expectedCards) * 32 : end;
    return readStream(link, ui, Kind::Cards, end, std::min(gauge, end));
}

V1StreamResult ReadV1Records(Link& link, Interaction& ui) {
    return readStream(link, ui, Kind::Records, kV1RecordMemoryBytes, kV1RecordMemoryBytes);
}

} // namespace vesk
