/*
 * Implements the Bus requests sent to units. Each operation that sends first calls beginOperation,
 * builds a bus message, sends it through the configurator with a header byte X, and waits for a
 * matching answer. Most operations go through request(), which resends up to a given count and
 * stops early when the link is no longer ready. The version and clock queries run their own loops
 * and read up to kMaxOtherAnswers messages per send. Short commands are sent with kReceiptOnly and
 * are confirmed by the configurator's receipt; two of them then also wait for a type 13 answer.
 */
#include "link/Bus.h"

#include <algorithm>
#include <array>

namespace vesk {

namespace {
// Header (5), the three configuration bytes, the terminating 0 and the check byte take 10 of the
// 255 bytes, which leaves 245 for a password.
constexpr int kMaxPasswordLength = bus::kMaxLength - 10;
// The frame's length byte also counts its 4 header bytes, so 251 - 10 = 241.
constexpr int kMaxFramedPasswordLength = bus::kMaxFramedLength - 10;
// Bound on unrelated answers a wait for one particular answer puts up with; a unit that keeps
// talking must not hold the link forever.
constexpr int kMaxOtherAnswers = 64;

// lo and hi split a 16-bit address: 0x1234 gives 0x34 and 0x12.
uint8_t lo(uint32_t v) {
    return static_cast<uint8_t>(v);
}
uint8_t hi(uint32_t v) {
    return static_cast<uint8_t>(v >> 8);
}
// EnterConfig and LoginUnit pass this as the accept filter, so only a code 7 or 61 answer counts.
bool answersConfigMode(const Reply& m) {
    return m.code() == bus::answer::kAccepted || m.code() == bus::answer::kPasswordNeeded;
}
// [code, address (4, LSB first), last]: the shape of every 32-bit memory request.
std::vector<uint8_t> addressBody(uint8_t code, uint32_t address, uint8_t last) {
    // For code 27, address 0x12000 and count 32 the body is [27, 00, 20, 01, 00, 32], which gives
    // N = 12.
    std::vector<uint8_t> body{code};
    PutLe32(body, address);
    body.push_back(last);
    return body;
}
} // namespace

int Bus::commandAnsweredBy7(int unit, uint8_t command, int timeoutMs, int sends) {
    if (!beginOperation())
        return BusNotReady;
    const std::array<uint8_t, 1> body{command};
    Reply a;
    // Only the result matters here; the answer's content is discarded.
    return request(requestMessage(unit, body), frame::kCollectAnswer, bus::answer::kAccepted, unit, timeoutMs,
                   sends, a);
}

bool Bus::beginOperation() {
    // When the link is not ready this returns without clearing the link's error.
    if (!link_->ready())
        return false;
    link_->clearError();
    return true;
}

std::vector<uint8_t> Bus::requestMessage(int unit, std::span<const uint8_t> body, uint8_t sequence,
                                         uint8_t type, uint8_t source) const {
    return MakeBusMessage(type, static_cast<uint8_t>(unit), source, sequence, body);
}

int Bus::request(std::span<const uint8_t> message, uint8_t x, int code, int unit, int timeoutMs, int sends,
                 Reply& answer, const std::function<bool(const Reply&)>& accept) {
    // The same message is resent on each attempt; sends = 5 at 200 ms gives up to five tries.
    for (int attempt = 0; attempt < sends; ++attempt) {
        SendBusMessage(message, x);
        // An answer that WaitAnswer matches but the accept predicate rejects counts as a failed
        // attempt, so the message is sent again.
        if (WaitAnswer(code, unit, timeoutMs, answer, true) && (!accept || accept(answer)))
            return BusOk;
        // When the link is lost, the remaining sends are not spent.
        if (!link_->ready())
            return BusNotReady;
    }
    // On failure the caller gets an empty answer, never a rejected or stale one.
    answer.clear();
    return failure();
}

std::span<const uint8_t> Bus::AnswerData(const Reply& answer, size_t countAt, size_t dataAt) {
    // Neither the length byte nor the received size is trusted; the smaller of the two bounds the
    // data.
    const size_t n = std::min<size_t>(answer.length(), answer.size());
    // The data runs from dataAt up to the byte before the check byte: with N = 12 and dataAt = 7,
    // 4 bytes are present.
    const size_t present = n > dataAt + 1 ? n - 1 - dataAt : 0;
    // The count byte is bounded by what is present, so a count of 200 with 4 bytes present gives
    // 4.
    const size_t count = std::min<size_t>(answer[countAt], present);
    // Clamping dataAt keeps the subspan from starting past the end; when present is 0 the span is
    // empty.
    return answer.bytes().subspan(std::min(dataAt, answer.size()), count);
}

int Bus::EnterConfig(int unit) {
    // [1, unit, 255, 9, 0, 1, 0x55, 0xAA, check]: 7 grants, 61 wants a password.
    if (!beginOperation())
        return BusNotReady;
    const std::array<uint8_t, 3> body{bus::cmd::kEnterConfig, bus::cmd::kConfigKey1, bus::cmd::kConfigKey2};
    Reply a;
    // The answer code is 0 and the accept filter picks the answer, since a grant (7) and a
    // password demand (61) are both valid.
    const int r =
        request(requestMessage(unit, body), frame::kCollectAnswer, 0, unit, 200, 5, a, answersConfigMode);
    if (r != BusOk)
        return r;
    return a.code() == bus::answer::kPasswordNeeded ? BusPasswordNeeded : BusOk;
}

int Bus::LoginUnit(int unit, const QByteArray& password) {
    // [1, unit, 255, len+10, 0, 1, 0x55, 0xAA, password..., 0, check]
    const int limit = textMode() ? kMaxPasswordLength : kMaxFramedPasswordLength;
    // The framed limit applies unless textMode(), where only the message itself has to fit within
    // 255 bytes.
    if (password.size() > limit) {
        link_->traceNote(QStringLiteral("password too long for one message, not sent"));
        // An oversized password is reported as BusPasswordNeeded without sending anything and
        // without touching the link's error.
        return BusPasswordNeeded;
    }
    if (!beginOperation())
        return BusNotReady;
    std::vector<uint8_t> body{bus::cmd::kEnterConfig, bus::cmd::kConfigKey1, bus::cmd::kConfigKey2};
    body.insert(body.end(), password.begin(), password.end());
    // The password ends with a 0: a 4-character password gives a body of 8 and N = 14.
    body.push_back(0);
    Reply a;
    const int r =
        request(requestMessage(unit, body), frame::kCollectAnswer, 0, unit, 200, 5, a, answersConfigMode);
    if (r != BusOk)
        return r;
    return a.code() == bus::answer::kPasswordNeeded ? BusPasswordNeeded : BusOk;
}

int Bus::LeaveConfig(int unit) {
    return commandAnsweredBy7(unit, bus::cmd::kLeaveConfig, 200, 5);
}

int Bus::ClearUnitAccess(int unit) {
    return commandAnsweredBy7(unit, bus::cmd::kClearAccess, 200, 5);
}

bool Bus::RestartUnit(int unit) {
    // A restart is sent only once and waited for 100 ms.
    return commandAnsweredBy7(unit, bus::cmd::kRestart, 100, 1) == BusOk;
}

int Bus::QueryUnitType(int unit, int sends) {
    // [1, unit, 255, 7, 0, 9, check] -> answer 10 with the type code in bytes 6..7.
    if (!beginOperation())
        return BusNotReady;
    const std::array<uint8_t, 1> body{bus::cmd::kTypeQuery};
    Reply a;
    const int r = request(requestMessage(unit, body), frame::kCollectAnswer, bus::answer::kUnitType, unit,
                          200, sends, a);
    if (r != BusOk)
        return r;
    // The type code is two bytes, least significant first: byte 6 = 0x34 and byte 7 = 0x12 give
    // 0x1234.
    return a[6] + 256 * a[7];
}

UnitVersion Bus::QueryVersion(int unit) {
    // [1, unit, 255, 7, 0, 20, check] -> answers until one with code 21: year-2000, month, day
    // in bytes 7..9; code 0 means the unit keeps no version.
    UnitVersion v;
    if (!beginOperation()) {
        v.result = BusNotReady;
        return v;
    }
    const std::array<uint8_t, 1> body{bus::cmd::kVersion};
    const auto request = requestMessage(unit, body);
    // Besides the kQuerySends limit, the loop also ends as soon as the link is not ready.
    for (int attempt = 0; attempt < kQuerySends && link_->ready(); ++attempt) {
        SendBusMessage(request, frame::kCollectAnswer);
        Reply a;
        // Up to 64 type 7 messages from the unit are read for each send; a time-out moves on to
        // the next send.
        for (int i = 0; i < kMaxOtherAnswers; ++i) {
            if (!WaitMessage(bus::kTypeAnswer, unit, 200, a))
                break;
            // Answers with other codes are skipped, and the loop keeps reading.
            if (a.code() == bus::answer::kVersion) {
                v.result = BusOk;
                v.day = a[9];
                v.month = a[8];
                // The year byte is taken as a plain number, not BCD as in the clock answer.
                v.year = a[7] + 2000;
                return v;
            }
            if (a.code() == bus::answer::kNoVersion) {
                v.result = BusNoVersion;
                return v;
            }
        }
    }
    // failure() is used only when the link is still up; otherwise the result is BusNotReady.
    v.result = link_->ready() ? failure() : BusNotReady;
    return v;
}

int Bus::ReadEepromBlock(int unit, uint16_t address, uint8_t count, Reply& answer) {
    // [.., 4, addr lo, addr hi, n] -> answer 4: address in 6..7, count in 8, data from 9.
    if (!beginOperation())
        return BusNotReady;
    const std::array<uint8_t, 4> body{bus::cmd::kEepromRead, lo(address), hi(address), count};
    // The answer repeats the request's own code 4.
    return request(requestMessage(unit, body), frame::kCollectAnswer, bus::cmd::kEepromRead, unit, 200, 5,
                   answer);
}

int Bus::WriteEepromBlock(int unit, uint16_t address, std::span<const uint8_t> data, int blockSize) {
    // [.., 3, addr lo, addr hi, n, data padded to the block size] -> answer 7.
    if (!beginOperation())
        return BusNotReady;
    // The block size is clamped to 0..245 so that the padded message fits 255 bytes.
    blockSize = std::clamp(blockSize, 0, bus::kMaxLength - 10);
    // The count byte holds the bytes actually taken from data, not the block size.
    const size_t n = std::min<size_t>(data.size(), static_cast<size_t>(blockSize));
    std::vector<uint8_t> body{bus::cmd::kEepromWrite, lo(address), hi(address), static_cast<uint8_t>(n)};
    body.insert(body.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    // Zero padding up to the block size: 10 data bytes with blockSize 16 give a count of 10, a
    // body of 20 and N = 26.
    body.resize(4 + static_cast<size_t>(blockSize), 0);
    Reply a;
    return request(requestMessage(unit, body), frame::kPlain, bus::answer::kAccepted, unit, 280, 5, a);
}

int Bus::ReadFlashBlock(uint8_t source, int unit, uint16_t address, uint8_t blockSize, uint8_t blockIndex,
                        Reply& answer) {
    // [15, unit, source, 10, k, 15, addr lo, addr hi, size] -> answer 15 repeating the address
    // in bytes 6..7; an answer for another address counts as no answer.
    if (!beginOperation())
        return BusNotReady;
    const std::array<uint8_t, 4> body{bus::cmd::kFlashRead, lo(address), hi(address), blockSize};
    // The block index goes into the sequence byte, and the caller picks the source address.
    const auto message = requestMessage(unit, body, blockIndex, bus::kTypeRequest, source);
    return request(message, frame::kCollectAnswer, bus::cmd::kFlashRead, unit, 200, 5, answer,
                   [&](const Reply& m) { return m[6] == lo(address) && m[7] == hi(address); });
}

int Bus::WriteFlashBlock(int unit, uint16_t address, std::span<const uint8_t> data, int answerCode) {
    if (!beginOperation())
        return BusNotReady;
    // Data beyond 245 bytes is dropped without any error.
    const size_t n = std::min<size_t>(data.size(), bus::kMaxLength - 10);
    std::vector<uint8_t> body{bus::cmd::kFlashWrite, lo(address), hi(address), static_cast<uint8_t>(n)};
    body.insert(body.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    Reply a;
    // The caller chooses the answer code to wait for.
    return request(requestMessage(unit, body), frame::kPlain, answerCode, unit, 330, 5, a);
}

bool Bus::EndFlashWrite(uint8_t source, int unit, int answeringUnit, uint16_t address, int answerCode) {
    // An empty FLASH write closes the write; each attempt carries its number as sequence.
    if (!beginOperation())
        return false;
    const std::array<uint8_t, 4> body{bus::cmd::kFlashWrite, lo(address), hi(address), 0};
    Reply a;
    // The attempt number 0..4 is sent as the sequence byte, and the answer is awaited from
    // answeringUnit, which can differ from the addressed unit.
    for (uint8_t attempt = 0; attempt < 5; ++attempt) {
        SendBusMessage(requestMessage(unit, body, attempt, bus::kTypeRequest, source), frame::kPlain);
        if (WaitAnswer(answerCode, answeringUnit, 330, a, true))
            return true;
        if (!link_->ready())
            return false;
    }
    return false;
}

int Bus::ReadMemory32Block(int unit, uint32_t address, uint8_t count, Reply& answer) {
    // [.., 27, address (4, LSB first), n] -> answer 27: count in byte 10, data from 11.
    if (!beginOperation())
        return BusNotReady;
    // Sent only once, unlike the EEPROM and FLASH reads.
    return request(requestMessage(unit, addressBody(bus::cmd::kMemoryRead, address, count)),
                   frame::kCollectAnswer, bus::cmd::kMemoryRead, unit, 200, 1, answer);
}

bool Bus::WriteFlash32Piece(int unit, uint32_t address, std::span<const uint8_t> data32) {
    // [.., 26, address (4), 32, 32 bytes] (N = 44) -> answer 7. A short piece is zero-filled.
    if (!beginOperation())
        return false;
    // The last byte of the address body is the piece length, 32.
    std::vector<uint8_t> body = addressBody(bus::cmd::kMemoryWrite, address, 32);
    const size_t n = std::min<size_t>(data32.size(), 32);
    body.insert(body.end(), data32.begin(), data32.begin() + static_cast<std::ptrdiff_t>(n));
    // The body is always 38 bytes, so N = 44 even for a short piece.
    body.resize(6 + 32, 0);
    Reply a;
    return request(requestMessage(unit, body), frame::kPlain, bus::answer::kAccepted, unit, 280, 1, a) ==
           BusOk;
}

bool Bus::CommitFlashPage(int unit, int answeringUnit, uint32_t pageAddress) {
    // [.., 26, page address (4), 0] -> answer 7 from the answering unit.
    if (!beginOperation())
        return false;
    // A length of 0 with the page address makes this a commit, not a data write.
    const std::vector<uint8_t> body = addressBody(bus::cmd::kMemoryWrite, pageAddress, 0);
    Reply a;
    return request(requestMessage(unit, body), frame::kPlain, bus::answer::kAccepted, answeringUnit, 330, 1,
                   a) == BusOk;
}

int Bus::ReadRecordsBlock(int unit, uint32_t address, uint8_t count, Reply& answer) {
    // [.., 23, address (4), n] -> answer 23: count in byte 10, data from 11.
    if (!beginOperation())
        return BusNotReady;
    return request(requestMessage(unit, addressBody(bus::cmd::kRecordsRead, address, count)),
                   frame::kCollectAnswer, bus::cmd::kRecordsRead, unit, 200, 1, answer);
}

bool Bus::EraseRecordsRequest(int unit, int answerCode) {
    // [.., 25] -> the caller's answer code, or only the configurator's receipt for code 0.
    if (!beginOperation())
        return false;
    const std::array<uint8_t, 1> body{bus::cmd::kEraseRecords};
    const auto message = requestMessage(unit, body);
    Reply a;
    for (int attempt = 0; attempt < 5; ++attempt) {
        SendBusMessage(message, frame::kPlain);
        const bool answered =
            answerCode == 0 ? WaitReply(reply::kReceipt, 200, a) : WaitAnswer(answerCode, unit, 200, a, true);
        if (answered)
            return true;
        if (!link_->ready())
            return false;
    }
    return false;
}

bool Bus::ConfigWriteStart(int unit, uint32_t value) {
    if (!beginOperation())
        return false;
    // [.., 39, value (4, LSB first), 0]: the request is 12 bytes long with a spare byte.
    std::vector<uint8_t> body{bus::cmd::kConfigStart};
    PutLe32(body, value);
    // The body [39, value (4), 0] gives N = 12.
    body.push_back(0);
    Reply a;
    return request(requestMessage(unit, body), frame::kPlain, bus::cmd::kConfigStart, unit, 300, 1, a) ==
           BusOk;
}

bool Bus::WriteConfigBlock(int unit, uint16_t address, std::span<const uint8_t> data) {
    if (!beginOperation())
        return false;
    const size_t n = std::min<size_t>(data.size(), bus::kMaxLength - 10);
    std::vector<uint8_t> body{bus::cmd::kConfigBlock, lo(address), hi(address), static_cast<uint8_t>(n)};
    body.insert(body.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    Reply a;
    return request(requestMessage(unit, body), frame::kPlain, bus::cmd::kConfigBlock, unit, 200, 1, a) ==
           BusOk;
}

bool Bus::SendPassThrough(int unit, std::span<const uint8_t> body, int timeoutMs, Reply& answer,
                          const PassThroughMatch& match, uint8_t sequence) {
    // [.., 12, body...] -> answer 12, fetched with short polls until the overall time-out.
    if (!beginOperation())
        return false;
    std::vector<uint8_t> full{bus::cmd::kPassThrough};
    full.insert(full.end(), body.begin(), body.end());
    // The request is sent only once; the loop below only polls.
    SendBusMessage(requestMessage(unit, full, sequence), frame::kPlain);
    Clock& clock = link_->clock();
    const int64_t start = clock.nowMs();
    // Polls in 10 ms slices until timeoutMs has passed; a mismatched answer is ignored and polling
    // continues.
    while (clock.nowMs() - start < timeoutMs) {
        if (WaitAnswer(bus::cmd::kPassThrough, unit, 10, answer, true)) {
            // A match field that is not set accepts any value.
            const bool byte6Ok = !match.byte6 || answer[6] == *match.byte6;
            const bool sequenceOk = !match.sequence || answer[4] == *match.sequence;
            if (byte6Ok && sequenceOk)
                return true;
        }
        if (!link_->ready())
            return false;
    }
    answer.clear();
    return false;
}

UnitClock Bus::ReadUnitClock(int unit) {
    // [15, unit, 255, 9, 0, 11, 0, 0, check] -> type 15, code 11, byte 6 = 0, byte 7 >= 7, then
    // second, minute, hour, day, weekday, month, year-2000 in BCD from byte 8.
    UnitClock c;
    if (!beginOperation())
        return c;
    const std::array<uint8_t, 3> body{bus::kClockCode, 0, 0};
    // Sent as a type 15 message, not as a type 1 request.
    const auto request = requestMessage(unit, body, 0, bus::kTypeClock);
    for (int attempt = 0; attempt < kQuerySends && link_->ready(); ++attempt) {
        SendBusMessage(request, frame::kPlain);
        Reply m;
        for (int i = 0; i < kMaxOtherAnswers; ++i) {
            if (!WaitMessage(bus::kTypeClock, unit, 200, m))
                break;
            // length >= 16 ensures that bytes 8..14 and the check byte arrived with the message.
            if (m.code() == bus::kClockCode && m[6] == 0 && m[7] >= 7 && m.length() >= 16) {
                // BCD: 0x59 gives 59.
                c.second = BcdToInt(m[8]);
                c.minute = BcdToInt(m[9]);
                c.hour = BcdToInt(m[10]);
                c.day = BcdToInt(m[11]);
                c.weekday = BcdToInt(m[12]);
                c.month = BcdToInt(m[13]);
                c.year = BcdToInt(m[14]) + 2000;
                return c;
            }
        }
    }
    // On failure a default UnitClock is returned; no error code is set.
    return c;
}

QString Bus::ReadUnitName(int unit) {
    // [.., 28] -> answer 28: name length in byte 6, one character per byte from byte 7.
    if (!beginOperation())
        return {};
    const std::array<uint8_t, 1> body{bus::cmd::kName};
    // Sent once, without retries.
    SendBusMessage(requestMessage(unit, body), frame::kCollectAnswer);
    Reply m;
    // Any other message, or another code, gives an empty name.
    if (!WaitMessage(bus::kTypeAnswer, unit, 200, m) || m.code() != bus::cmd::kName)
        return {};
    // The length comes from byte 6 and the characters start at byte 7, bounded by the message's
    // own length.
    const auto name = AnswerData(m, 6, 7);
    // Latin-1 maps each byte to exactly one character.
    return QString::fromLatin1(reinterpret_cast<const char*>(name.data()),
                               static_cast<qsizetype>(name.size()));
}

namespace {
// A short command [3, unit, 255, 8, c, c, v, check]: the sequence byte repeats the command.
std::vector<uint8_t> shortCommand(int unit, uint8_t command, uint8_t value) {
    const std::array<uint8_t, 2> body{command, value};
    return MakeBusMessage(bus::kTypeShortCommand, static_cast<uint8_t>(unit), bus::kPcAddress, command, body);
}
} // namespace

uint32_t Bus::ReadMemorySize(int unit) {
    if (!beginOperation())
        return 0;
    const auto message = shortCommand(unit, bus::shortcmd::kMemorySize, 0);
    Reply r;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // kReceiptOnly has the configurator confirm the sending with reply 2; the unit's type 13
        // answer must then come within 50 ms.
        SendBusMessage(message, frame::kReceiptOnly);
        if (WaitReply(reply::kReceipt, 100, r) && WaitMessage(bus::kTypeShortAnswer, unit, 50, r) &&
            r.code() == bus::shortcmd::kMemorySize)
            return GetLe32(r, 6);
        if (!link_->ready())
            break;
    }
    return 0;
}

int64_t Bus::ReadCardCount(int unit) {
    if (!beginOperation())
        return -1;
    const auto message = shortCommand(unit, bus::shortcmd::kCardCount, 0);
    Reply r;
    for (int attempt = 0; attempt < 5; ++attempt) {
        SendBusMessage(message, frame::kReceiptOnly);
        // The card count gets 1000 ms for the unit's answer, against 50 ms for the memory size.
        if (WaitReply(reply::kReceipt, 100, r) && WaitMessage(bus::kTypeShortAnswer, unit, 1000, r) &&
            r.code() == bus::shortcmd::kCardCount)
            return GetLe32(r, 6);
        if (!link_->ready())
            break;
    }
    // -1 marks failure; int64_t holds every 32-bit count as well as -1.
    return -1;
}

bool Bus::SendShortCommand(int unit, uint8_t command, uint8_t value) {
    if (!beginOperation())
        return false;
    const auto message = shortCommand(unit, command, value);
    Reply r;
    for (int attempt = 0; attempt < 5; ++attempt) {
        SendBusMessage(message, frame::kReceiptOnly);
        // Only the configurator's receipt is awaited, not an answer from the unit.
        if (WaitReply(reply::kReceipt, 100, r))
            return true;
        if (!link_->ready())
            break;
    }
    return false;
}

bool Bus::EndConfiguration(int unit) {
    return SendShortCommand(unit, bus::shortcmd::kLevel, bus::shortcmd::kEndConfiguration);
}

bool Bus::SendShortCommandAcked(int unit, uint8_t command, uint8_t value) {
    if (!beginOperation())
        return false;
    const auto message = shortCommand(unit, command, value);
    for (int attempt = 0; attempt < 5; ++attempt) {
        SendBusMessage(message, frame::kReceiptOnly);
        // Confirmation comes from WaitAck on the sent message instead of from the configurator's
        // receipt.
        if (WaitAck(100, message))
            return true;
        if (!link_->ready())
            break;
    }
    return false;
}

bool Bus::SendRawMessage(std::span<uint8_t> message, uint8_t x) {
    if (!beginOperation())
        return false;
    // The check byte is written into the caller's own buffer, using N from its byte 3.
    SetCheckByte(message);
    // Only the first N bytes are sent, bounded by the span size; any bytes after N are ignored.
    const size_t n = std::min<size_t>(message.size() >= 4 ? message[3] : 0, message.size());
    // A message shorter than 7 bytes is rejected, but by then its check byte has already been
    // written.
    if (n < static_cast<size_t>(bus::kMinLength))
        return false;
    Reply r;
    for (int attempt = 0; attempt < 5; ++attempt) {
        SendBusMessage(message.first(n), x);
        if (WaitReply(reply::kReceipt, 100, r))
            return true;
        if (!link_->ready())
            break;
    }
    return false;
}

} // namespace vesk
