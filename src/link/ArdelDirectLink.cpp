/*
 * Carries bus messages to and from the controller over three adapter kinds. Through the
 * configurator, the Bus object does the sending and waiting. On the direct port, the bytes go out
 * as they stand. Over Bluetooth, each message is written as prefixed upper-case hexadecimal text
 * ending in CR LF. Receives read the four-byte header first and then as many bytes as its byte 3
 * claims, so a short reply fails instead of being padded. Every wait for a type or an answer uses
 * one deadline, fixed before the first receive, across any number of unwanted messages.
 */
#include "link/ArdelDirectLink.h"

#include "base/Interaction.h"
#include "link/Bus.h"
#include "base/HexDigit.h"
#include "link/Link.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vesk {

namespace ardeltext {

std::vector<uint8_t> Encode(std::span<const uint8_t> message) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // The text starts with the prefix bytes; the reserve covers two digits per byte plus CR LF, so
    // the loop never reallocates.
    std::vector<uint8_t> text(kPrefix, kPrefix + kPrefixLength);
    text.reserve(kPrefixLength + 2 * message.size() + 2);
    for (uint8_t b : message) {
        // The high nibble goes first, so 0xAB becomes 'A' then 'B'.
        text.push_back(static_cast<uint8_t>(digits[b >> 4]));
        text.push_back(static_cast<uint8_t>(digits[b & 0x0F]));
    }
    text.push_back('\r');
    text.push_back('\n');
    return text;
}

// Reads exactly 2 * out.size() characters and ignores any text beyond them. On a bad digit, out
// may already hold the bytes decoded before it.
bool DecodeHex(std::span<const uint8_t> text, std::span<uint8_t> out) {
    // Text too short for the requested bytes fails before anything is written.
    if (text.size() < 2 * out.size())
        return false;
    for (size_t i = 0; i < out.size(); ++i) {
        const int hi = HexDigitValue(text[2 * i]);
        const int lo = HexDigitValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // For example, "3F" gives 3 * 16 + 15 = 63.
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

} // namespace ardeltext

std::vector<uint8_t> ArdelMessage(uint8_t type, int unit, std::span<const uint8_t> body) {
    // Unit 0 is sent as destination 1; other units are cut to their low 8 bits.
    const uint8_t destination = unit == 0 ? 1 : static_cast<uint8_t>(unit);
    return MakeBusMessage(type, destination, bus::kPcAddress, 0, body);
}

ArdelLink::ArdelLink(Link& link, Bus& bus, Interaction& ui) : link_(link), bus_(bus), ui_(ui) {}

bool ArdelLink::bluetooth() const {
    return link_.adapterKind() == AdapterBluetooth;
}

bool ArdelLink::configurator() const {
    return link_.adapterKind() == AdapterConfigurator;
}

bool ArdelLink::begin() {
    // A pulled adapter or a dropped socket stays "not ready"; any other sticky error is emptied.
    if (!link_.ready())
        return false;
    link_.clearError();
    return true;
}

// ---- Framing ---------------------------------------------------------------------------------

bool ArdelLink::ArdelSendRaw(std::span<const uint8_t> message) {
    // A message shorter than four bytes has no length byte, so nothing is sent.
    if (message.size() < 4)
        return false;
    // Byte 3 is the message length: the send is cut to it but never runs past the span. For
    // example, a 10-byte buffer whose byte 3 is 8 sends 8 bytes.
    const std::span<const uint8_t> whole = message.first(std::min<size_t>(message[3], message.size()));
    if (bluetooth()) {
        const std::vector<uint8_t> text = ardeltext::Encode(whole);
        // Success needs the whole encoded text written, not just the original byte count.
        return link_.writeRaw(text) == static_cast<int>(text.size());
    }
    return link_.writeRaw(whole) == static_cast<int>(whole.size());
}

bool ArdelLink::ArdelSend(std::span<uint8_t> message, uint8_t x) {
    // The check byte is set in place before the branch, so both the configurator and the direct
    // paths carry it.
    SetCheckByte(message);
    if (configurator())
        return bus_.SendBusMessage(message, x);
    return ArdelSendRaw(message);
}

bool ArdelLink::ArdelReceive(Reply& message, int timeoutMs) {
    if (configurator())
        return bus_.WaitMessage(0, 0, timeoutMs, message);
    if (bluetooth())
        return receiveText(message, timeoutMs + ardeltext::kExtraBudgetMs);
    return receiveBytes(message, timeoutMs);
}

bool ArdelLink::receiveBytes(Reply& message, int budgetMs) {
    // The message's own length byte says how much follows its first four bytes.
    message.clear();
    std::array<uint8_t, bus::kMaxLength> raw{};
    int got = 0;
    // readTimed returns what is left of the budget, so the body read below gets only that
    // remainder, and header plus body together stay within budgetMs.
    const int remaining = link_.readTimed(std::span<uint8_t>(raw.data(), 4), budgetMs, got);
    // A partial header is still traced, but it counts as no message.
    if (got < 4) {
        if (got > 0)
            link_.traceReceived(std::span<const uint8_t>(raw.data(), static_cast<size_t>(got)));
        return false;
    }
    const size_t n = raw[3];
    int more = 0;
    // Only a length above 4 has a body to read; a shorter length falls to the kMinLength test
    // below.
    if (n > 4)
        link_.readTimed(std::span<uint8_t>(raw.data() + 4, n - 4), remaining, more);
    const size_t total = 4 + static_cast<size_t>(more);
    link_.traceReceived(std::span<const uint8_t>(raw.data(), total));
    // This rejects a length below the minimum, or a body that arrived short. For example, n = 12
    // with only 6 more bytes gives total 10 < 12, so the call fails.
    if (n < bus::kMinLength || total < n)
        return false;
    // The reply holds exactly n bytes, even if more were buffered.
    message.assign(std::span<const uint8_t>(raw.data(), n));
    return true;
}

bool ArdelLink::receiveText(Reply& message, int budgetMs) {
    // "Message:" + 8 digits (bytes 0..3, byte 3 = N) + 2 (N - 4) digits + one line-end character.
    message.clear();
    // The prefix plus the eight digits of bytes 0..3.
    constexpr size_t kHead = ardeltext::kPrefixLength + 8;
    std::array<uint8_t, ardeltext::kPrefixLength + 2 * bus::kMaxLength + 1> text{};
    size_t have = 0;
    int remaining = budgetMs;
    // Whatever text arrived is traced on every exit that goes through this helper.
    auto traced = [&](bool result) {
        if (have > 0)
            link_.traceReceived(std::span<const uint8_t>(text.data(), have));
        return result;
    };
    // Reads into text from offset have up to upTo, spending the shared remaining budget; true only
    // when upTo characters are in.
    auto readMore = [&](size_t upTo) {
        int got = 0;
        remaining = link_.readTimed(std::span<uint8_t>(text.data() + have, upTo - have), remaining, got);
        have += static_cast<size_t>(got);
        return have == upTo;
    };

    // The line end of the message before may still wait in part ("\r\n" when one was expected).
    for (;;) {
        if (!readMore(1))
            return traced(false);
        if (text[0] != '\r' && text[0] != '\n')
            break;
        // The stray line-end character is dropped so the next read lands at text[0] again.
        have = 0;
        // A budget already spent ends the skipping. Nothing is traced, because have is 0.
        if (remaining <= 0)
            return false;
    }
    if (!readMore(kHead))
        return traced(false);
    if (std::memcmp(text.data(), ardeltext::kPrefix, ardeltext::kPrefixLength) != 0)
        return traced(false);
    std::array<uint8_t, bus::kMaxLength> bytes{};
    // The eight digits after the prefix decode into bytes 0..3; byte 3 is the message length.
    if (!ardeltext::DecodeHex(std::span<const uint8_t>(text.data() + 8, 8),
                              std::span<uint8_t>(bytes.data(), 4)))
        return traced(false);
    const size_t n = bytes[3];
    if (n < bus::kMinLength)
        return traced(false);
    // For n = 10, this reads 2 * 10 + 9 = 29 characters: the 8-character prefix, 20 digits and one
    // line end. A second line-end character is left for the next call's skipping loop.
    if (!readMore(2 * n + 9))
        return traced(false);
    // The body digits start right after the header; bytes 4..n-1 land after the decoded header.
    if (!ardeltext::DecodeHex(std::span<const uint8_t>(text.data() + kHead, 2 * (n - 4)),
                              std::span<uint8_t>(bytes.data() + 4, n - 4)))
        return traced(false);
    message.assign(std::span<const uint8_t>(bytes.data(), n));
    return traced(true);
}

int ArdelLink::waitBudget(int timeoutMs) const {
    return timeoutMs + (bluetooth() ? ardeltext::kExtraBudgetMs : 0);
}

bool ArdelLink::waitTypeUntil(int type, int64_t deadline, Reply& message) {
    // One deadline for the whole wait, so a chatty peer cannot stretch it.
    Clock& clock = link_.clock();
    do {
        // Each receive gets only what is left of the deadline, never a negative value. A receive
        // started at or after the deadline runs with 0 ms.
        const int remaining = static_cast<int>(std::max<int64_t>(deadline - clock.nowMs(), 0));
        const bool got = bluetooth() ? receiveText(message, remaining) : receiveBytes(message, remaining);
        if (!got)
            return false;
        // Messages of other types are dropped, and the loop goes on while time remains.
        if (message.type() == type)
            return true;
    } while (clock.nowMs() < deadline);
    // It is cleared so the caller never mistakes the last unrelated message for the one it waited
    // for.
    message.clear();
    return false;
}

bool ArdelLink::ArdelWaitType(int type, int timeoutMs, Reply& message) {
    if (configurator())
        return bus_.WaitMessage(type, 0, timeoutMs, message);
    // The Bluetooth margin is added once, to the whole wait rather than to each receive.
    return waitTypeUntil(type, link_.clock().nowMs() + waitBudget(timeoutMs), message);
}

bool ArdelLink::ArdelWaitAnswer(int code, int unit, int timeoutMs, Reply& message) {
    if (configurator())
        return bus_.WaitAnswer(code, unit, timeoutMs, message, true);
    // The source is not checked: on its own port the controller is the only peer.
    const int64_t deadline = link_.clock().nowMs() + waitBudget(timeoutMs);
    // Answers with another code are skipped, and all of them share the one deadline. Off the
    // configurator, unit plays no part in matching.
    while (waitTypeUntil(bus::kTypeAnswer, deadline, message)) {
        if (message.code() == code)
            return true;
        if (link_.clock().nowMs() >= deadline)
            break;
    }
    message.clear();
    return false;
}

bool ArdelLink::request(std::vector<uint8_t> message, int code, int unit, Reply& answer) {
    // The message is sent as built, with no check byte set here; the answer gets kAnswerWaitMs
    // plus the Bluetooth margin.
    if (!ArdelSendRaw(message))
        return false;
    return ArdelWaitAnswer(code, unit, kAnswerWaitMs, answer);
}

// ---- Single requests -------------------------------------------------------------------------

int ArdelLink::ArdelEnterConfig(int unit) {
    if (!begin())
        return kNotReady;
    const std::array<uint8_t, 3> body{bus::cmd::kEnterConfig, bus::cmd::kConfigKey1, bus::cmd::kConfigKey2};
    Reply answer;
    // Returns 0 only when the accepted answer came in time; a send failure also gives kNoAnswer.
    return request(ArdelMessage(bus::kTypeRequest, unit, body), bus::answer::kAccepted, unit, answer)
               ? 0
               : kNoAnswer;
}

bool ArdelLink::ArdelShortCommand(int unit, uint8_t command, uint8_t value) {
    if (!begin())
        return false;
    const std::array<uint8_t, 2> body{command, value};
    // Returns true once written; any reply is left for the caller to wait for.
    return ArdelSendRaw(ArdelMessage(bus::kTypeShortCommand, unit, body));
}

QString ArdelLink::ArdelVersion() {
    // The only request to destination 0: whatever the controller's ID, it answers on its port.
    if (!begin())
        return {};
    const std::array<uint8_t, 1> body{bus::cmd::kVersion};
    // Built with MakeBusMessage directly, because ArdelMessage would turn destination 0 into 1.
    if (!ArdelSendRaw(MakeBusMessage(bus::kTypeRequest, 0, bus::kPcAddress, 0, body)))
        return {};
    Reply answer;
    if (!ArdelWaitAnswer(bus::answer::kVersion, 0, kAnswerWaitMs, answer))
        return {};
    // For example, bytes 7, 8 and 9 holding 15, 6 and 3 give "3.6.2015".
    return QStringLiteral("%1.%2.%3").arg(answer[9]).arg(answer[8]).arg(answer[7] + 2000);
}

ArdelIdentity ArdelLink::ArdelReadIdAndName(int unit) {
    ArdelIdentity identity;
    if (!begin())
        return identity;
    const std::array<uint8_t, 1> body{bus::cmd::kName};
    Reply answer;
    if (!request(ArdelMessage(bus::kTypeRequest, unit, body), bus::cmd::kName, unit, answer))
        return identity;
    // The ID comes from the answer's source address, not from its data.
    identity.id = answer.source();
    // The count is at byte 6 and the characters start at byte 7, limited to what the answer holds.
    const auto name = Bus::AnswerData(answer, 6, 7);
    identity.name =
        QString::fromLatin1(reinterpret_cast<const char*>(name.data()), static_cast<qsizetype>(name.size()));
    return identity;
}

int ArdelLink::ArdelQueryType(int unit) {
    if (!begin())
        return kNoAnswer;
    const std::array<uint8_t, 1> body{bus::cmd::kTypeQuery};
    Reply answer;
    if (!request(ArdelMessage(bus::kTypeRequest, unit, body), bus::answer::kUnitType, unit, answer))
        return kNoAnswer;
    // Little-endian: bytes 6 = 0x32 and 7 = 0x00 give 50.
    return answer[6] + 256 * answer[7];
}

uint32_t ArdelLink::ArdelReadMemorySize(int unit) {
    if (!ArdelShortCommand(unit, bus::shortcmd::kMemorySize, 0))
        return 0;
    Reply m;
    // The reply must be a short answer echoing the command, at least 11 bytes long, so bytes 6..9
    // are there.
    if (!ArdelWaitType(bus::kTypeShortAnswer, kAnswerWaitMs, m) || m.code() != bus::shortcmd::kMemorySize ||
        m.length() < 11)
        return 0;
    return GetLe32(m, 6);
}

bool ArdelLink::ArdelRestart(int unit, int timeoutMs) {
    if (!begin())
        return false;
    const std::array<uint8_t, 1> body{bus::cmd::kRestart};
    if (!ArdelSendRaw(ArdelMessage(bus::kTypeRequest, unit, body)))
        return false;
    Reply answer;
    // Unlike the other requests, this one waits for the caller's time-out, not kAnswerWaitMs.
    return ArdelWaitAnswer(bus::answer::kAccepted, unit, timeoutMs, answer);
}

// ---- Display and Bluetooth -------------------------------------------------------------------

bool ArdelLink::ArdelShowText(int unit, const QString& text) {
    // [4, U, 255, L + 17, 0, L + 10, 19, 9 unused bytes, L characters, check]
    if (!begin())
        return false;
    // At most 16 characters, converted to Latin-1.
    const QByteArray chars = text.left(16).toLatin1();
    const size_t length = static_cast<size_t>(chars.size());
    std::vector<uint8_t> body(11 + length, 0);
    // Byte 0 is L + 10 and byte 1 is 19, bytes 2..10 stay zero, and the text starts at byte 11.
    // For "HELLO", the body is 16 bytes with byte 0 = 15.
    body[0] = static_cast<uint8_t>(length + 10);
    body[1] = 19;
    std::memcpy(body.data() + 11, chars.constData(), length);
    if (!ArdelSendRaw(ArdelMessage(bus::kTypeBlock, unit, body)))
        return false;
    Reply ack;
    // Success means a type kTypeAck message arrived, not an answer.
    return ArdelWaitType(bus::kTypeAck, kAnswerWaitMs, ack);
}

bool ArdelLink::ArdelInit(int unitType) {
    // Other adapters and unit types return false without sending anything.
    if (!bluetooth() || unitType != 50)
        return false;
    Progress& progress = ui_.progress();
    // A gauge that was already shown stays shown; only one opened here is hidden again.
    const bool wasShown = progress.shown();
    progress.setCaption(QStringLiteral("Init"));
    progress.setMaximum(Gauge::Main, 100);
    progress.setPosition(Gauge::Main, 0);
    if (!wasShown)
        progress.show();
    bool answered = false;
    // Closing the progress ends the attempts early, and the call returns false.
    for (int attempt = 1; attempt <= 20 && progress.shown(); ++attempt) {
        if (!ArdelVersion().isEmpty()) {
            answered = true;
            break;
        }
        // Each failed attempt moves the gauge 5 further, so 20 failures reach 100.
        progress.setPosition(Gauge::Main, attempt * 5);
        link_.clock().sleepMs(10);
    }
    if (!wasShown)
        progress.hide();
    return answered;
}

} // namespace vesk
