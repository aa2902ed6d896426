/*
 * Speaks the version-1 protocol over a Link. Each request is one frame of command byte, data and
 * an 8-bit sum, written after the line is purged. The reply is read with a short budget and
 * checked against the echoed command byte or read as a status code. Clock fields travel in BCD and
 * are range-checked on the way in and clamped on the way out. Some commands pause before reading
 * the reply.
 */
#include "link/ArdelV1Protocol.h"

#include "cipher/Cipher.h"

#include <algorithm>

namespace vesk {

namespace {

constexpr int kShortReplyMs = 50;
constexpr int kWriteReplyMs = 200;

// Purges, then writes one request frame.
bool request(Link& link, V1Command command, std::span<const uint8_t> data = {}) {
    // Dropping stale input first means the reply read next belongs to this request.
    link.purge();
    const std::vector<uint8_t> frame = V1Frame(command, data);
    return link.writeRaw(frame) == static_cast<int>(frame.size());
}

// Reads up to n bytes of a reply; the count that arrived.
int readReply(Link& link, uint8_t* buf, int n, int budgetMs) {
    // Fewer than n bytes may arrive, and whatever did arrive is traced.
    const int got = link.readUpTo(buf, n, budgetMs);
    link.traceReceived(std::span<const uint8_t>(buf, static_cast<size_t>(got)));
    return got;
}

V1Status readStatus(Link& link, int budgetMs) {
    uint8_t reply[2] = {};
    // Only an empty read is NoReply. The first byte decides the status, and the second byte is
    // read but not examined.
    if (readReply(link, reply, 2, budgetMs) == 0)
        return V1Status::NoReply;
    return V1StatusOf(reply[0]);
}

std::optional<int> fromBcd(uint8_t b, int lo, int hi) {
    // For example, 0x59 gives 59. 0x5A has ones = 10, so it fails, as does any value outside
    // lo..hi.
    const int tens = b >> 4, ones = b & 15;
    if (tens > 9 || ones > 9)
        return std::nullopt;
    const int v = tens * 10 + ones;
    if (v < lo || v > hi)
        return std::nullopt;
    return v;
}

uint8_t toBcd(int v) {
    // Values are clamped before encoding: 24 gives 0x24, 123 gives 0x99 and -5 gives 0x00.
    v = std::clamp(v, 0, 99);
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

} // namespace

LineSettings ArdelV1LineSettings() {
    LineSettings s;
    s.baud = 115200;
    s.readTimeoutMs = 100;
    s.writeTimeoutMs = 0;
    return s;
}

uint8_t V1Sum(std::span<const uint8_t> bytes) {
    uint8_t sum = 0;
    // The sum wraps at 256: 0xF0 + 0x20 gives 0x10.
    for (uint8_t b : bytes)
        sum = static_cast<uint8_t>(sum + b);
    return sum;
}

std::vector<uint8_t> V1Frame(V1Command command, std::span<const uint8_t> data) {
    std::vector<uint8_t> frame;
    frame.reserve(data.size() + 2);
    frame.push_back(static_cast<uint8_t>(command));
    frame.insert(frame.end(), data.begin(), data.end());
    // The sum covers the command byte as well as the data.
    frame.push_back(V1Sum(frame));
    return frame;
}

bool V1CheckByteOk(std::span<const uint8_t> reply) {
    // The last byte must equal the sum of all the bytes before it; fewer than two bytes always
    // fail.
    return reply.size() >= 2 && V1Sum(reply.first(reply.size() - 1)) == reply.back();
}

V1Status V1StatusOf(uint8_t code) {
    switch (code) {
    case kV1Done:
        return V1Status::Done;
    case kV1Refused:
        return V1Status::Refused;
    default:
        return V1Status::Other;
    }
}

QString V1Version::text() const {
    return QStringLiteral("%1.%2.%3").arg(day).arg(month).arg(year);
}

bool V1Version::supported() const {
    return dateValue() >= 2012 * 384 + 8 * 32 + 13;
}

std::optional<V1Version> QueryV1Version(Link& link) {
    if (!request(link, V1Command::Version))
        return std::nullopt;
    uint8_t reply[7] = {};
    // Seven bytes must arrive with the command echoed; no check byte is tested here.
    if (readReply(link, reply, 7, kShortReplyMs) < 7 || reply[0] != static_cast<uint8_t>(V1Command::Version))
        return std::nullopt;
    V1Version v;
    v.day = reply[1];
    v.month = reply[2];
    v.year = 2000 + reply[3];
    // The capacity is little-endian, in bytes 4 and 5.
    v.capacity = reply[4] | reply[5] << 8;
    return v;
}

QDateTime V1ClockTime::toDateTime() const {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

V1ClockTime V1ClockTime::fromDateTime(const QDateTime& t) {
    V1ClockTime c;
    c.year = t.date().year();
    c.month = t.date().month();
    c.day = t.date().day();
    c.hour = t.time().hour();
    c.minute = t.time().minute();
    c.second = t.time().second();
    return c;
}

std::optional<V1ClockTime> ReadV1Clock(Link& link) {
    if (!request(link, V1Command::ReadClock))
        return std::nullopt;
    uint8_t reply[8] = {};
    // The clock reply needs all eight bytes, the echo and a matching check byte.
    if (readReply(link, reply, 8, kShortReplyMs) < 8 ||
        reply[0] != static_cast<uint8_t>(V1Command::ReadClock) || !V1CheckByteOk(reply))
        return std::nullopt;
    // The top bit of the seconds byte is masked off. Fields run seconds, minutes, hour, day,
    // month, year, and any out-of-range field rejects the whole reply.
    const auto s = fromBcd(reply[1] & 0x7F, 0, 59), mi = fromBcd(reply[2], 0, 59),
               h = fromBcd(reply[3], 0, 23), d = fromBcd(reply[4], 1, 31), mo = fromBcd(reply[5], 1, 12),
               y = fromBcd(reply[6], 0, 99);
    if (!s || !mi || !h || !d || !mo || !y)
        return std::nullopt;
    return V1ClockTime{2000 + *y, *mo, *d, *h, *mi, *s};
}

V1Status SetV1Clock(Link& link, const V1ClockTime& t) {
    // Same field order as the read. The year is sent as two BCD digits, so 2100 would be clamped
    // to 99.
    const uint8_t data[6] = {toBcd(t.second), toBcd(t.minute), toBcd(t.hour),
                             toBcd(t.day),    toBcd(t.month),  toBcd(t.year - 2000)};
    if (!request(link, V1Command::SetClock, data))
        return V1Status::NoReply;
    return readStatus(link, kShortReplyMs);
}

std::optional<int> ReadV1CardCount(Link& link) {
    if (!request(link, V1Command::CardCount))
        return std::nullopt;
    // The controller gets 200 ms before the reply is read.
    link.clock().sleepMs(200);
    uint8_t reply[6] = {};
    // Three bytes, the echo plus a 16-bit little-endian count, are enough; no check byte is
    // tested.
    if (readReply(link, reply, 6, kShortReplyMs) < 3 ||
        reply[0] != static_cast<uint8_t>(V1Command::CardCount))
        return std::nullopt;
    return reply[1] | reply[2] << 8;
}

V1LastCard ReadV1LastCard(Link& link) {
    V1LastCard out;
    if (!request(link, V1Command::LastCard))
        return out;
    uint8_t reply[18] = {};
    const int got = readReply(link, reply, 18, kShortReplyMs);
    if (got == 0)
        return out;
    // A refusal is recognised before the echo test. A short or badly summed echo gives BadCheck.
    if (reply[0] == kV1Refused) {
        out.result = V1LastCard::Result::Refused;
    } else if (reply[0] != static_cast<uint8_t>(V1Command::LastCard)) {
        out.result = V1LastCard::Result::Other;
    } else if (got < 18 || !V1CheckByteOk(reply)) {
        out.result = V1LastCard::Result::BadCheck;
    } else {
        out.result = V1LastCard::Result::Ok;
        out.kind = reply[1];
        // Byte 1 is the kind; the id follows from byte 2.
        std::copy_n(reply + 2, out.id.size(), out.id.begin());
    }
    return out;
}

V1Status EndV1Config(Link& link) {
    const uint8_t data[1] = {0};
    if (!request(link, V1Command::EndConfig, data))
        return V1Status::NoReply;
    return readStatus(link, kShortReplyMs);
}

bool EnterV1SuperMode(Link& link, const MaintenanceKey& key) {
    if (!request(link, V1Command::SuperMode, key))
        return false;
    // A 20 ms pause comes before the status read, and only Done counts as success.
    link.clock().sleepMs(20);
    return readStatus(link, kShortReplyMs) == V1Status::Done;
}

bool TryV1SuperMode(Link& link, const QString& keyPath) {
    if (!link.ready())
        return false;
    // A key that cannot be read returns false without sending anything.
    const std::optional<MaintenanceKey> key = ReadSuperModeKey(keyPath);
    return key && EnterV1SuperMode(link, *key);
}

V1Status UnlockV1(Link& link, const QString& password) {
    const std::array<uint8_t, 16> bytes = PasswordBytes16(password);
    if (!request(link, V1Command::Unlock, bytes))
        return V1Status::NoReply;
    // Unlocking gets 200 ms before its status is read.
    link.clock().sleepMs(200);
    return readStatus(link, kShortReplyMs);
}

V1ConfigPiece ReadV1ConfigPiece(Link& link, uint8_t address, int budgetMs) {
    V1ConfigPiece out;
    const uint8_t data[1] = {address};
    if (!request(link, V1Command::ReadConfig, data))
        return out;
    uint8_t reply[10] = {};
    const int got = readReply(link, reply, 10, budgetMs);
    if (got == 0)
        return out;
    if (reply[0] != static_cast<uint8_t>(V1Command::ReadConfig)) {
        // A first byte that is not the echo is read as a status. Done is turned into Other, so
        // this branch never reports success.
        out.status = V1StatusOf(reply[0]) == V1Status::Done ? V1Status::Other : V1StatusOf(reply[0]);
        return out;
    }
    // A piece whose check byte does not match counts as not received.
    if (got < 10 || !V1CheckByteOk(reply))
        return out;
    // Done only after the echo, all ten bytes and a matching check byte.
    out.status = V1Status::Done;
    std::copy_n(reply + 1, 8, out.bytes.begin());
    return out;
}

V1Status WriteV1ConfigPiece(Link& link, uint8_t address, std::span<const uint8_t, 8> bytes) {
    // The address comes first, then the eight bytes, giving nine data bytes.
    uint8_t data[9] = {address};
    std::copy(bytes.begin(), bytes.end(), data + 1);
    if (!request(link, V1Command::WriteConfig, data))
        return V1Status::NoReply;
    // Writes get kWriteReplyMs (200 ms) for their status instead of 50 ms.
    return readStatus(link, kWriteReplyMs);
}

V1Status WriteV1Card(Link& link, const V1Block& record) {
    if (!request(link, V1Command::WriteCard, record))
        return V1Status::NoReply;
    return readStatus(link, kWriteReplyMs);
}

V1Status SetV1Proximity(Link& link, uint8_t measuringTime, uint8_t onLevel, uint8_t offLevel,
                        uint8_t backlightTime) {
    const uint8_t data[4] = {measuringTime, onLevel, offLevel, backlightTime};
    if (!request(link, V1Command::SetProximity, data))
        return V1Status::NoReply;
    // A 100 ms pause comes before the status read.
    link.clock().sleepMs(100);
    return readStatus(link, kShortReplyMs);
}

std::optional<V1ProximitySample> ReadV1Proximity(Link& link) {
    if (!request(link, V1Command::Proximity))
        return std::nullopt;
    uint8_t reply[4] = {};
    // At least three bytes with the echo; the two sample bytes follow it.
    if (readReply(link, reply, 4, kShortReplyMs) < 3 ||
        reply[0] != static_cast<uint8_t>(V1Command::Proximity))
        return std::nullopt;
    return V1ProximitySample{reply[1], reply[2]};
}

V1Status RestartV1(Link& link) {
    if (!request(link, V1Command::Restart))
        return V1Status::NoReply;
    return readStatus(link, kShortReplyMs);
}

V1Status ShowV1Text(Link& link, const QString& text) {
    constexpr auto length = static_cast<qsizetype>(firmware::kV1ShowTextLength);
    uint8_t data[length];
    // The whole field is filled with the pad byte first, so shorter text ends in padding.
    std::fill(std::begin(data), std::end(data), firmware::kV1ShowTextPad);
    const QByteArray latin = text.left(length).toLatin1();
    // Copies no more than the field holds, even if the Latin-1 text came out longer.
    std::copy_n(latin.begin(), std::min(latin.size(), length), data);
    if (!request(link, V1Command::ShowText, data))
        return V1Status::NoReply;
    return readStatus(link, kShortReplyMs);
}

bool OpenV1Door(Link& link) {
    // No reply is read; true only means the frame was written in full.
    return request(link, V1Command::OpenDoor);
}

} // namespace vesk
