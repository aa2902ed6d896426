#include "base/Interaction.h"
#include "link/ArdelDirectLink.h"
#include "link/Bus.h"
#include "link/Link.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vesk {

namespace {

constexpr uint8_t kPiece = 32;
constexpr uint32_t kPageSize = 1024;
constexpr uint32_t kLastPieceOfPage = kPageSize - kPiece; // 0x3E0
constexpr uint32_t kCardArea = 1024;
constexpr int kGaugeFull = 255;
// Erase and prepare report their progress in messages between which the line may be quiet.
constexpr int kProgressPollMs = 50;
// A controller that says nothing at all for this long while preparing its memory is gone.
constexpr int kPrepareSilenceMs = 10000;

// [1, U, 255, 12, 0, command, address (4 bytes, least significant first), 32, check]
std::vector<uint8_t> pieceRequest(int unit, uint8_t command, uint32_t address) {
    std::vector<uint8_t> body{command};
    PutLe32(body, address);
    body.push_back(kPiece);
    return ArdelMessage(bus::kTypeRequest, unit, body);
}

} // namespace

int ArdelLink::ArdelReadMemory32(int unit, uint32_t start, std::span<uint8_t> buffer) {
    ArdelEnterConfig(unit);
    Progress& progress = ui_.progress();
    size_t done = 0;
    uint32_t address = start;
    while (done < buffer.size()) {
        Reply answer;
        if (!request(pieceRequest(unit, bus::cmd::kMemoryRead, address), bus::cmd::kMemoryRead, unit, answer))
            break;
        // Count at byte 10, data from byte 11, as far as the message really holds them. An empty
        // answer would never move the address on, so it ends the read like a missing one.
        const auto data = Bus::AnswerData(answer, 10, 11);
        if (data.empty())
            break;
        const size_t take = std::min(data.size(), buffer.size() - done);
        std::copy_n(data.begin(), take, buffer.begin() + static_cast<std::ptrdiff_t>(done));
        done += take;
        address += static_cast<uint32_t>(data.size());
        if (!progress.shown())
            break;
    }
    return static_cast<int>(done);
}

bool ArdelLink::ArdelCommitPage(int unit, uint32_t pageAddress) {
    // [1, U, 255, 13, 0, 26, page address, 0, 0, check]: a write of nothing closes the page.
    std::vector<uint8_t> body{bus::cmd::kMemoryWrite};
    PutLe32(body, pageAddress);
    body.push_back(0);
    body.push_back(0);
    Reply answer;
    return request(ArdelMessage(bus::kTypeRequest, unit, body), bus::answer::kAccepted, unit, answer);
}

int ArdelLink::ArdelWriteFlash32(int unit, uint32_t start, std::span<const uint8_t> data, int progressTotal,
                                 int progressOffset) {
    Progress& progress = ui_.progress();
    const Gauge gauge = progress.loopGauge();
    progress.setPosition(gauge, 0);
    progress.setMaximum(gauge, progressTotal);
    progress.setPosition(gauge, progressOffset);
    if (ArdelEnterConfig(unit) != 0)
        return 0;

    const size_t n = data.size();
    size_t committed = 0;
    for (size_t i = 0; i < n; i += kPiece) {
        // [1, U, 255, 44, 0, 26, address, 32, 32 data bytes, check]; a last piece that runs past
        // the data is filled with zeros.
        const uint32_t address = start + static_cast<uint32_t>(i);
        std::vector<uint8_t> body{bus::cmd::kMemoryWrite};
        PutLe32(body, address);
        body.push_back(kPiece);
        const size_t take = std::min<size_t>(kPiece, n - i);
        body.insert(body.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                    data.begin() + static_cast<std::ptrdiff_t>(i + take));
        body.resize(body.size() + (kPiece - take), 0);
        Reply answer;
        if (!request(ArdelMessage(bus::kTypeRequest, unit, body), bus::answer::kAccepted, unit, answer))
            break;
        const bool pageEnds = (address % kPageSize) == kLastPieceOfPage || i + kPiece >= n;
        if (pageEnds) {
            if (!ArdelCommitPage(unit, address - address % kPageSize))
                break;
            committed = std::min(i + kPiece, n);
        }
        progress.setPosition(gauge, static_cast<int>(i + kPiece) + progressOffset);
        if (!progress.shown())
            break;
    }
    return static_cast<int>(committed);
}

int ArdelLink::RecordSlotCount(int memoryType) {
    switch (memoryType) {
    case 1:
        return 4096;
    case 2:
        return 8192;
    case 3:
        return 16384;
    default:
        return 2048;
    }
}

std::optional<Reply> ArdelLink::readSlot(int unit, uint8_t command, uint32_t address) {
    // An answer without data is what a controller gives when the level does not open the area:
    // taken as empty, it would make a full table look empty.
    Reply answer;
    if (!begin() || !request(pieceRequest(unit, command, address), command, unit, answer) ||
        Bus::AnswerData(answer, 10, 11).empty())
        return std::nullopt;
    return answer;
}

bool ArdelLink::askToContinue(const QString& question) {
    if (ui_.ask(question, Buttons::YesNo) != Answer::Yes)
        return false;
    if (bluetooth() && recoverBluetooth)
        recoverBluetooth();
    return true;
}

ArdelSlotRead ArdelLink::ArdelReadCards(int unit, int count) {
    ArdelSlotRead result;
    Progress& progress = ui_.progress();
    const Gauge gauge = progress.loopGauge();
    progress.setMaximum(gauge, std::max(count, 0));
    progress.setPosition(gauge, 0);
    for (int i = 0; i < count;) {
        const uint32_t address = kCardArea + kPiece * static_cast<uint32_t>(i);
        const std::optional<Reply> answer = readSlot(unit, bus::cmd::kMemoryRead, address);
        if (!answer) {
            // The same slot is asked again: a card skipped here would be missing from the list
            // that is later written back.
            if (!askToContinue(QStringLiteral("Chyba při čtení dat. Pokračovat?"))) {
                result.status = kGaveUp;
                return result;
            }
            continue;
        }
        const auto data = Bus::AnswerData(*answer, 10, 11);
        if (data[0] != 0xFF)
            result.entries.push_back({i, address, std::vector<uint8_t>(data.begin(), data.end())});
        ++i;
        result.status = i;
        progress.setPosition(gauge, i);
        if (!progress.shown())
            break;
    }
    return result;
}

ArdelSlotRead ArdelLink::ArdelReadRecords(int unit, int memoryType) {
    ArdelSlotRead result;
    const int slotCount = RecordSlotCount(memoryType);
    Progress& progress = ui_.progress();
    const Gauge gauge = progress.loopGauge();
    progress.setMaximum(gauge, slotCount);
    progress.setPosition(gauge, 0);
    for (int i = 0; i < slotCount; ++i) {
        const uint32_t address = kPiece * static_cast<uint32_t>(i);
        if (const std::optional<Reply> answer = readSlot(unit, bus::cmd::kRecordsRead, address)) {
            const auto data = Bus::AnswerData(*answer, 10, 11);
            if (data[0] != 0xFF)
                result.entries.push_back({i, address, std::vector<uint8_t>(data.begin(), data.end())});
        } else if (!askToContinue(QStringLiteral("Chyba při čtení na adrese %1. Pokračovat?").arg(address))) {
            result.status = kGaveUp;
            return result;
        }
        result.status = i + 1;
        progress.setPosition(gauge, i + 1);
        if (!progress.shown())
            break;
    }
    return result;
}

bool ArdelLink::ArdelEraseRecords(int unit, int memoryType) {
    // [1, U, 255, 7, 0, 25, check] -> answer 7, then progress answers with code 29 whose byte 6
    // counts the work left down to 0.
    const std::array<uint8_t, 1> body{bus::cmd::kEraseRecords};
    Reply answer;
    if (!begin() ||
        !request(ArdelMessage(bus::kTypeRequest, unit, body), bus::answer::kAccepted, unit, answer)) {
        ui_.showError(QStringLiteral("Chyba při vymazání paměti"));
        return false;
    }
    return eraseProgress(memoryType);
}

bool ArdelLink::eraseProgress(int memoryType) {
    // Larger memories take longer: the time estimate is halved per step of the memory type.
    const int shift = memoryType >= 1 && memoryType <= 3 ? memoryType : 0;
    Progress& progress = ui_.progress();
    progress.setMaximum(Gauge::Main, kGaugeFull);
    Clock& clock = link_.clock();
    const int64_t started = clock.nowMs();
    int position = 0;
    progress.setPosition(Gauge::Main, position);
    while (position < kGaugeFull && progress.shown()) {
        Reply m;
        if (ArdelReceive(m, kProgressPollMs) && m.type() == bus::kTypeAnswer &&
            m.code() == bus::answer::kProgress)
            position = std::max(position, kGaugeFull - m[6]);
        const int64_t byTime = ((clock.nowMs() - started) / 50) >> shift;
        position = static_cast<int>(std::min<int64_t>(std::max<int64_t>(position, byTime), kGaugeFull));
        progress.setPosition(Gauge::Main, position);
    }
    return true;
}

bool ArdelLink::ArdelPrepareMemory(int unit) {
    // [1, U, 255, 8, 0, 13, 1, check] -> progress answers with code 29, then answer 13 when the
    // memory is ready (0: the controller cannot).
    const std::array<uint8_t, 2> body{bus::cmd::kPrepareMemory, 1};
    std::vector<uint8_t> message = ArdelMessage(bus::kTypeRequest, unit, body);
    if (configurator()) {
        if (!bus_.SendBusMessage(message, frame::kPlain))
            return false;
        return prepareProgress(true);
    }
    if (ArdelEnterConfig(unit) != 0)
        return false;
    if (!ArdelSendRaw(message))
        return false;
    return prepareProgress(false);
}

bool ArdelLink::prepareProgress(bool throughConfigurator) {
    Progress& progress = ui_.progress();
    const Gauge gauge = progress.loopGauge();
    progress.setMaximum(gauge, kGaugeFull);
    progress.setPosition(gauge, 0);
    Clock& clock = link_.clock();
    const int64_t started = clock.nowMs();
    int64_t lastHeard = started;
    int position = 0;
    while (progress.shown()) {
        Reply m;
        if (ArdelReceive(m, kProgressPollMs)) {
            lastHeard = clock.nowMs();
            if (m.type() == bus::kTypeAnswer) {
                if (m.code() == bus::cmd::kPrepareMemory)
                    return true;
                if (m.code() == bus::answer::kUnprepared)
                    return false;
                if (m.code() == bus::answer::kProgress) {
                    position = std::max(position, kGaugeFull - m[6]);
                    progress.setPosition(gauge, position);
                    continue;
                }
            }
        } else if (clock.nowMs() - lastHeard >= kPrepareSilenceMs) {
            return false;
        }
        // Through the configurator the gauge also follows the time; the direct link only shows
        // what the controller reports.
        if (throughConfigurator) {
            const int64_t byTime = (clock.nowMs() - started) / 25;
            position = static_cast<int>(std::min<int64_t>(std::max<int64_t>(position, byTime), kGaugeFull));
            progress.setPosition(gauge, position);
        }
    }
    return false;
}

} // namespace vesk
