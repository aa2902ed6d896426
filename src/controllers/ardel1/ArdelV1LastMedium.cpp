/*
 * Finds the last card or iButton presented, for "Přidat poslední", from the source the open
 * adapter and the caller's choice point to. There are four sources: the controller's USB port, a
 * USB RFID reader's text, the configurator's own iButton reader, and the controller answering over
 * the bus. Every path returns a V1MediumRead, either the medium or the message to show. The
 * decoders are kept separate from the exchanges so the byte layouts can be handled without a link.
 * The version 2 type table serves the configurator's reader, whose codes differ from the version 1
 * codes.
 */
#include "controllers/ardel1/ArdelV1LastMedium.h"

#include "cipher/Cipher.h"
#include "controllers/ControllerAccess.h"
#include "controllers/ardel1/ArdelV1Cards.h"
#include "link/AdapterKinds.h"
#include "link/ArdelV1Protocol.h"
#include "link/BusWaitHelpers.h"
#include "session/DeviceContext.h"

#include <array>

namespace vesk {

namespace {

const QString kFailed = QStringLiteral("Došlo k chybě, karta nebyla přidána");
const QString kNothingYet = QStringLiteral("Žádná karta nebyla ještě načtena");

QString hexText(std::span<const uint8_t> bytes) {
    QString out;
    for (uint8_t b : bytes)
        out += QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper();
    return out;
}

// Only kinds 0 and 2 are media; any other kind means nothing has been presented. Example: kind 2
// with 15 following bytes yields the first 6 as 12 hex digits.
V1MediumRead mediumOfKind(uint8_t kind, std::span<const uint8_t> id) {
    if (kind != 0 && kind != 2)
        return kNothingYet;
    const size_t n = kind == 0 ? 5 : 6;
    if (id.size() < n)
        return kFailed;
    return V1PresentedMedium{kind, V1CardTypeName(kind), hexText(id.first(n))};
}

struct Type2015 {
    int code;
    const char* name;
    int bytes;
};
// Each entry gives a code, its name and its identifier byte count; codes 48..63 are handled before
// this table is searched.
constexpr Type2015 kTypes2015[] = {
    {1, "MiFare 1k", 4},    {2, "MiFare Pro", 7},    {3, "MiFare UL", 7},  {4, "MiFare 4k", 4},
    {5, "MiFare ProX", 7},  {6, "DesFire", 7},       {7, "MiFare 1k7", 7}, {8, "MiFare 4k7", 7},
    {10, "Jiná MiFare", 7}, {32, "RFID 125 kHz", 5}, {33, "Bluetooth", 6}, {34, "Wiegand26", 3},
    {35, "Wiegand34", 4},   {36, "- Jméno", 7},      {64, "iButton", 6},
};

} // namespace

QString CardTypeName2015(int code) {
    // Codes 48..63 share one name, and their identifier length is the code minus 48, so 56 gives 8
    // bytes and 48 gives none.
    if (code >= 48 && code <= 63)
        return QStringLiteral("WiegandRaw");
    for (const Type2015& t : kTypes2015)
        if (t.code == code)
            return QString::fromUtf8(t.name);
    return QStringLiteral("? (%1)").arg(code & 0xFF, 2, 16, QChar(u'0')).toUpper();
}

int CardIdBytes2015(int code) {
    if (code >= 48 && code <= 63)
        return code - 48;
    for (const Type2015& t : kTypes2015)
        if (t.code == code)
            return t.bytes;
    // A code that is not in the table gets 7 identifier bytes.
    return 7;
}

V1MediumRead DecodeV1LastMedium(std::span<const uint8_t> fromStatus, const CodeTable& table,
                                const LoginKey& key) {
    // The status byte and all 16 following bytes are needed before anything is decoded.
    if (fromStatus.size() < 17)
        return kFailed;
    std::array<uint8_t, 16> body{};
    // The copy lets deciphering run in place without touching the caller's bytes.
    std::copy_n(fromStatus.begin() + 1, 16, body.begin());
    // Status 4 is deciphered, status 0 is used as it is, and any other status fails.
    if (fromStatus[0] == kV1LastMediumEnciphered)
        DecipherBlock(table, key, body, kThreePassSteps16);
    else if (fromStatus[0] != kV1LastMediumPlain)
        return kFailed;
    return mediumOfKind(body[0], std::span<const uint8_t>(body).subspan(1));
}

ConfiguratorIButton DecodeConfiguratorIButton(std::span<const uint8_t> payload) {
    ConfiguratorIButton out;
    // The layout is payload[0] the count, payload[1] the flag, and the read bytes from payload[2].
    if (payload.size() < 3 || payload[1] == 0)
        return out;
    // A count larger than what arrived is cut to the bytes present; for example, count 10 in a
    // 6-byte payload leaves 4.
    const size_t count = std::min<size_t>(payload[0], payload.size() - 2);
    const std::span<const uint8_t> bytes = payload.subspan(2, count);
    if (bytes.empty() || bytes[0] == 0)
        return out;
    out.type = bytes[0];
    out.typeName = CardTypeName2015(out.type);
    // Example: type 1 expects 4 identifier bytes, so 7 bytes after the type still give only 4; if
    // only 2 came, 2 are used.
    const size_t n = std::min<size_t>(static_cast<size_t>(CardIdBytes2015(out.type)), bytes.size() - 1);
    out.id = hexText(bytes.subspan(1, n));
    return out;
}

V1MediumRead DecodeRfidReaderText(const QByteArray& text) {
    if (text.isEmpty())
        return QStringLiteral("Přiložte nejdřív kartu k USB čtečce");
    if (text.size() < 12)
        return QStringLiteral("Chyba při čtení dat - málo dat");
    // Only the newest 12 characters count, so older readings earlier in the text are ignored.
    const QByteArray last = text.right(12);
    std::array<uint8_t, 6> bytes{};
    for (int k = 0; k < 6; ++k) {
        bool ok = false;
        const QByteArray pair = last.mid(2 * k, 2);
        // Upper-case digits only, as the reader sends them.
        if (pair != pair.toUpper())
            return QStringLiteral("Chybná data ze čtečky karet");
        bytes[k] = static_cast<uint8_t>(pair.toUInt(&ok, 16));
        if (!ok)
            return QStringLiteral("Chybná data ze čtečky karet");
    }
    // The sixth byte must equal the XOR of the first five. For example, "010203040501" passes,
    // because 01^02^03^04^05 = 01.
    if ((bytes[0] ^ bytes[1] ^ bytes[2] ^ bytes[3] ^ bytes[4]) != bytes[5])
        return QStringLiteral("Chybná data ze čtečky karet");
    // The identifier is the 10 digits without the check pair, always reported as a version 1 card
    // (type 0).
    return V1PresentedMedium{0, V1CardTypeName(0), QString::fromLatin1(last.left(10))};
}

std::optional<ConfiguratorIButton> ReadConfiguratorIButton(DeviceContext& ctx) {
    Reply reply;
    if (!ctx.bus.FetchReaderCard(reply) || reply.size() < 3)
        return std::nullopt;
    // The reply's first byte is skipped and the decoder gets the rest as its payload.
    return DecodeConfiguratorIButton(reply.bytes().subspan(1));
}

namespace {

V1MediumRead fromController(DeviceContext& ctx, size_t index) {
    const int id = ctx.units[index].id;
    // If GetRights fails, the function returns before anything that ends the configuration below
    // is reached.
    if (!GetRights(ctx, index, 3))
        return kFailed;
    Reply m;
    const bool sent = ctx.bus.SendShortCommand(id, kV1LastMediumCommand, 0);
    const bool answered =
        sent && WaitMessageWhere(ctx.bus, bus::kTypeShortCommand, id, 200, m,
                                 [](const Reply& r) { return r.code() == kV1LastMediumCommand; });
    V1MediumRead result = kFailed;
    // first(size − 1) drops the trailing check byte, and subspan(6) starts at the status byte of
    // the layout in the header.
    if (answered && m.size() > 7)
        result =
            DecodeV1LastMedium(m.bytes().first(m.size() - 1).subspan(6), ctx.currentCodeTable, ctx.loginKey);
    // Configuration is ended and the recorded level reset whatever the answer was, once rights had
    // been obtained.
    ctx.bus.EndConfiguration(id);
    ctx.setAccessLevel(0);
    return result;
}

V1MediumRead fromUsbPort(DeviceContext& ctx) {
    // The super-mode attempt is not checked; the controller's own Refused answer produces the
    // master-card message.
    TryV1SuperMode(ctx.link);
    const V1LastCard last = ReadV1LastCard(ctx.link);
    V1MediumRead result = kFailed;
    switch (last.result) {
    case V1LastCard::Result::Refused:
        result = QStringLiteral("Operace není povolena - přiložte master kartu");
        break;
    case V1LastCard::Result::BadCheck:
        result = QStringLiteral("Chyba komunikace, opakujte ještě jednou");
        break;
    case V1LastCard::Result::Ok:
        result = mediumOfKind(last.kind, last.id);
        break;
    default:
        break;
    }
    // The USB configuration is ended on every result, including failures.
    EndV1Config(ctx.link);
    return result;
}

V1MediumRead fromRfidReader(DeviceContext& ctx) {
    QByteArray text;
    std::array<uint8_t, 64> buf{};
    // Drains whatever the reader has queued, up to 64 bytes per read, and stops when nothing is
    // queued or a read yields nothing.
    while (ctx.link.rxCount() > 0) {
        const int n = ctx.link.readUpTo(buf.data(), static_cast<int>(buf.size()), 20);
        if (n <= 0)
            break;
        text.append(reinterpret_cast<const char*>(buf.data()), n);
        if (text.size() > 4096)
            text = text.right(64);
    }
    return DecodeRfidReaderText(text);
}

} // namespace

V1MediumRead ReadV1LastMedium(DeviceContext& ctx, size_t index, V1CardSource source) {
    switch (ctx.link.adapterKind()) {
    case AdapterArdelV1Usb:
        return fromUsbPort(ctx);
    case AdapterUsbRfidReader:
        return fromRfidReader(ctx);
    case AdapterConfigurator:
        if (source == V1CardSource::ConfiguratorIButton) {
            const auto read = ReadConfiguratorIButton(ctx);
            if (!read)
                return kFailed;
            // Type 0 from the iButton reader means nothing has been presented yet, which is
            // different from a failed exchange.
            if (read->type == 0)
                return kNothingYet;
            return V1PresentedMedium{read->type, read->typeName, read->id};
        }
        // Only the controller path needs a unit, so the index is checked only here.
        if (index >= ctx.units.size())
            return kFailed;
        return fromController(ctx, index);
    default:
        return QStringLiteral("Čtečka karet není inicializována, vyberte ji znovu ze seznamu");
    }
}

// The fields have no padding, so minute 7 and second 9 appear as "7.9". No year is included.
QString LastMediumName(const QDateTime& now) {
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("I %1.%2 %3:%4.%5")
        .arg(d.day())
        .arg(d.month())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

} // namespace vesk
