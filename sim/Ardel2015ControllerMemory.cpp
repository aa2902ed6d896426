#include "sim/Ardel2015Controller.h"

#include "cipher/Cipher.h"
#include "cipher/SecureRandom.h"
#include "sim/Ardel2015Codes.h"

#include <algorithm>

// The controller's FLASH and record memory: reads, paged writes, erasing, and the contents a
// controller in use holds.
namespace vesk::sim {

using namespace ardel2015;

namespace {

// The largest read answer that still fits a message of 255 bytes.
constexpr size_t kMaxReadBytes = 243;
constexpr int kProgressSteps = 8;

} // namespace

// --- memory

bool Ardel2015Controller::readMemory(const MessageView& m, UnitPort& port, bool recordMemory) {
    if (!inConfigMode() || m.size() < 12)
        return false;
    const uint32_t address = m.u32(6);
    const int needed = recordMemory ? kLevelRead : address < kCardsAddress ? kLevelFull : kLevelCards;
    const uint8_t code = recordMemory ? CmdRecordsRead : CmdMemoryRead;
    Bytes data{m.at(6), m.at(7), m.at(8), m.at(9)};
    if (level() < needed) {
        // Records stay silent; the FLASH answers that it gives nothing.
        if (recordMemory)
            return false;
        data.push_back(0);
        answer(port, m, code, data);
        return true;
    }
    const bool sealed = enciphered();
    const bool checkBlock = sealed && options.readCheckBlock;
    const size_t n = std::min<size_t>(m.at(10), kMaxReadBytes - (checkBlock ? 8 : 0));
    Bytes part = readImage(recordMemory ? records() : memory(), address, n);
    if (sealed) {
        if (checkBlock) {
            Bytes check(8);
            FillSecureRandom(std::span<uint8_t>(check).subspan(1));
            check[0] = sumCheck(std::span<const uint8_t>(check).subspan(1));
            part.insert(part.end(), check.begin(), check.end());
        }
        EncipherBlock(codeTable(), transferKey(), part, static_cast<int>(3 * part.size()));
    }
    data.push_back(static_cast<uint8_t>(part.size()));
    data.insert(data.end(), part.begin(), part.end());
    answer(port, m, code, data);
    return true;
}

bool Ardel2015Controller::writeMemory(const MessageView& m, UnitPort& port) {
    if (!inConfigMode() || m.size() < 12)
        return false;
    const uint32_t address = m.u32(6);
    const uint8_t n = m.at(10);
    const uint32_t page = address & ~(kPageSize - 1);
    if (n == 0) {
        // Commit (12 bytes over the bus, 13 over the direct links: the byte before the check is
        // not looked at). Answered from the ID the controller has now, then programmed.
        ++stats_.pageCommits;
        answer(port, m, kAccepted, {}, timing_.write);
        if (pageAddress_ == page) {
            writeImage(memory(), page, page_);
            pageAddress_.reset();
            if (page == 0)
                loadSettings();
        }
        return true;
    }
    if (m.size() != size_t{n} + 12 || ((address + n - 1) & ~(kPageSize - 1)) != page)
        return false;
    if (level() < (page < kCardsAddress ? kLevelFull : kLevelCards)) {
        answer(port, m, kPasswordNeeded);
        return true;
    }
    Bytes piece(m.bytes().begin() + 11, m.bytes().begin() + 11 + n);
    if (enciphered())
        DecipherBlock(codeTable(), transferKey(), piece, 3 * n);
    // Pieces collect in the page buffer (loaded from FLASH, so what is not written stays); a piece
    // for another page starts that page afresh and the uncommitted one is lost.
    if (pageAddress_ != page) {
        page_ = readImage(memory(), page, kPageSize);
        pageAddress_ = page;
    }
    std::copy(piece.begin(), piece.end(), page_.begin() + (address - page));
    answer(port, m, kAccepted, {}, timing_.write);
    return true;
}

void Ardel2015Controller::sendProgress(UnitPort& port, const MessageView& m, int totalMs, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const uint8_t left[] = {static_cast<uint8_t>(255 - 255 * i / steps)};
        answer(port, m, kEraseProgress, left, totalMs * i / steps);
    }
}

bool Ardel2015Controller::eraseRecords(const MessageView& m, UnitPort& port) {
    if (!inConfigMode())
        return false;
    const bool allowed = options.eraseNeedsSuperMode ? superMode() : level() >= kLevelFull;
    if (!allowed)
        return false;
    answer(port, m, kAccepted);
    // Larger record memories take longer: twice, four and eight times for types 1, 2 and 3.
    const int type = memoryType();
    const int factor = type >= 1 && type <= 3 ? 1 << type : 1;
    sendProgress(port, m, std::max(timing_.erase, 0) * factor, kProgressSteps);
    std::fill(records().begin(), records().end(), uint8_t{0xFF});
    return true;
}

bool Ardel2015Controller::prepareMemory(const MessageView& m, UnitPort& port) {
    if (m.size() < 8)
        return false;
    if (!inConfigMode() || m.at(6) != 1 || level() < kLevelCards) {
        answer(port, m, kPrepareFailed);
        return true;
    }
    // Erases the card area for a new card table.
    const int total = options.prepareMs > 0 ? options.prepareMs : std::max(timing_.erase, 0);
    sendProgress(port, m, total, kProgressSteps);
    answer(port, m, CmdPrepareMemory, {}, total + 1);
    if (memory().size() > kCardsAddress)
        std::fill(memory().begin() + kCardsAddress, memory().end(), uint8_t{0xFF});
    if (pageAddress_ && *pageAddress_ >= kCardsAddress)
        pageAddress_.reset();
    return true;
}

int Ardel2015Controller::cardCapacity() const {
    return static_cast<int>((memory().size() - kCardsAddress) / kSlotSize);
}

std::optional<uint32_t> Ardel2015Controller::cardCount() const {
    uint32_t n = 0;
    for (size_t at = kCardsAddress; at + kSlotSize <= memory().size(); at += kSlotSize, ++n)
        if (memory()[at] == 0xFF)
            break;
    return n;
}

// --- contents

void Ardel2015Controller::setCard(int index, uint8_t access, uint8_t type, const QByteArray& id,
                                  const QByteArray& name) {
    const size_t at = kCardsAddress + static_cast<size_t>(index) * kSlotSize;
    if (index < 0 || at + kSlotSize > memory().size())
        return;
    const auto slot = std::span<uint8_t>(memory()).subspan(at, kSlotSize);
    std::fill(slot.begin(), slot.end(), uint8_t{0xFF});
    slot[0] = access;
    slot[1] = 127; // every day
    putU16(slot, 2, 0);
    putU16(slot, 4, 1440);
    slot[6] = type;
    putPadded(slot.subspan(7, 7), id.left(7), 0xFF);
    slot[14] = slot[15] = 0;
    putPadded(slot.subspan(16, 16), name.left(16), 0xFF);
}

void Ardel2015Controller::setRecord(int index, uint8_t event, uint8_t reader, const QDateTime& when,
                                    uint8_t cardType, const QByteArray& id, const QByteArray& text) {
    const size_t at = static_cast<size_t>(index) * kSlotSize;
    if (index < 0 || at + kSlotSize > records().size())
        return;
    const auto slot = std::span<uint8_t>(records()).subspan(at, kSlotSize);
    std::fill(slot.begin(), slot.end(), uint8_t{0xFF});
    const QDate d = when.date();
    const QTime t = when.time();
    const uint8_t head[] = {event,           reader,          bcd(d.year() - 2000),
                            bcd(d.month()),  bcd(d.day()),    bcd(t.hour()),
                            bcd(t.minute()), bcd(t.second()), cardType};
    std::copy(std::begin(head), std::end(head), slot.begin());
    // Where the text goes depends on the event: a text event has it all, events without a card
    // keep it after their data, card events after the identifier.
    const size_t textAt = event == 18                                                                 ? 9
                          : (event == 11 || event == 12 || event == 14 || event == 16 || event == 19) ? 17
                                                                                                      : 15;
    std::copy_n(id.begin(), std::min<size_t>(static_cast<size_t>(id.size()), textAt - 9), slot.begin() + 9);
    std::copy_n(text.begin(), std::min(static_cast<size_t>(text.size()), kSlotSize - textAt),
                slot.begin() + textAt);
}

void Ardel2015Controller::fillSampleContents() {
    setCard(0, 1, 32, QByteArray::fromHex("0A1B2C3D4E"), "Spravce");
    setCard(1, 0, 1, QByteArray::fromHex("04A1B2C3"), "Novak Jan");
    setCard(2, 0, 64, QByteArray::fromHex("01A2B3C4D5E6"), "Dvorak Petr");
    setCard(3, 9, 34, QByteArray::fromHex("12AB34"), "Svobodova Eva");
    // Working days 7:00 to 18:00 only.
    const auto office = std::span<uint8_t>(memory()).subspan(kCardsAddress + kSlotSize, kSlotSize);
    office[1] = 0x1F;
    putU16(office, 2, 7 * 60);
    putU16(office, 4, 18 * 60);

    const QDateTime t0(QDate(2024, 5, 16), QTime(7, 2, 11));
    setRecord(0, 4, 0, t0, 1, QByteArray::fromHex("18051419"), {}); // start: five bytes from offset 8
    setRecord(1, 0, 1, t0.addSecs(600), 1, QByteArray::fromHex("04A1B2C3"), "Novak Jan");
    setRecord(2, 14, 0, t0.addSecs(1260), 0, {}, {});
    setRecord(3, 9, 2, t0.addSecs(1800), 34, QByteArray::fromHex("12AB34"), "Svobodova Eva");
    // Slot 4 stays empty, as after a failed write.
    setRecord(5, 11, 0, t0.addSecs(7200), 1, {}, {});
    setRecord(6, 18, 0, t0.addSecs(86400), 0, {}, "Servis");
}

} // namespace vesk::sim
