/*
 * Converts between version 1 card types and their names, identifier lengths and medium, and
 * between cards and the controller's 32-byte records. A record holds the type in byte 0,
 * identifier bytes from byte 1, and name bytes from byte 16; unused bytes are 255.
 * BuildV1CardTable chains records and appends an all-255 end record. The Encipher/Decipher pair
 * wraps single records for enciphered links. CheckV1Cards is the gate a list passes before it is
 * encoded, since EncodeV1Card itself maps bad input to 255 bytes rather than refusing it.
 */
#include "controllers/ardel1/ArdelV1Cards.h"

#include "base/Utf8KeepingBytes.h"
#include "cipher/Cipher.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vesk {

namespace {

// A name's position in this array is its type code, so reordering it changes every code that is
// read or written.
const char* const kNames[] = {
    "Karta",          "Master karta",   "iButton",      "Master iButton", "Start systému",
    "Delete karta",   "Delete iButton", "Read karta",   "Read iButton",   "Access karta",
    "Access iButton", "USB přístup",    "Vesk přístup",
};
constexpr int kTypes = static_cast<int>(std::size(kNames));

// The classes that exist for both media: (card, iButton).
constexpr std::pair<int, int> kMediumPairs[] = {{0, 2}, {1, 3}, {5, 6}, {7, 8}, {9, 10}};

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

} // namespace

QString V1CardTypeName(int code) {
    if (code >= 0 && code < kTypes)
        return QString::fromUtf8(kNames[code]);
    // Only the low byte is shown, in two upper-case hex digits. For example, 20 gives "? (14)" and
    // -1 gives "? (FF)".
    return QStringLiteral("? (%1)").arg(code & 0xFF, 2, 16, QChar(u'0')).toUpper();
}

std::optional<int> V1CardTypeCode(const QString& name) {
    for (int i = 0; i < kTypes; ++i)
        if (name == QString::fromUtf8(kNames[i]))
            return i;
    return std::nullopt;
}

QStringList V1GridCardTypeNames() {
    QStringList out;
    // The grid omits "Start systému" (4) and the two access types (11, 12), listing each card type
    // before its iButton class.
    for (int code : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10})
        out << V1CardTypeName(code);
    return out;
}

QStringList V1DialogCardTypeNames() {
    QStringList out;
    // Same ten codes as the grid, but with 2 before 1 so the first two entries are the plain card
    // and plain iButton.
    for (int code : {0, 2, 1, 3, 5, 6, 7, 8, 9, 10})
        out << V1CardTypeName(code);
    return out;
}

// Example: 0 is a card and gives 5; 2 is an iButton and gives 6; 7 and 8, though carded, give 15;
// 4 has no medium and gives 15.
int V1CardIdBytes(int code) {
    switch (V1CardMedium(code)) {
    case V1Medium::Card:
        return code == 7 ? kV1CardIdBytes : 5;
    case V1Medium::IButton:
        return code == 8 ? kV1CardIdBytes : 6;
    case V1Medium::None:
        break;
    }
    return kV1CardIdBytes;
}

V1Medium V1CardMedium(int code) {
    for (const auto& [card, button] : kMediumPairs) {
        if (code == card)
            return V1Medium::Card;
        if (code == button)
            return V1Medium::IButton;
    }
    return V1Medium::None;
}

int V1CardTypeForMedium(int code, V1Medium medium) {
    for (const auto& [card, button] : kMediumPairs)
        if (code == card || code == button)
            return medium == V1Medium::IButton ? button : medium == V1Medium::Card ? card : code;
    return code;
}

bool V1CardIdValid(const QString& id) {
    // Two hex digits per byte, so the length must be even and at most 30. Lower-case digits also
    // pass, e.g. "0a1B".
    if (id.isEmpty() || id.size() % 2 != 0 || id.size() > 2 * kV1CardIdBytes)
        return false;
    return std::all_of(id.begin(), id.end(), isHexDigit);
}

QByteArray Utf8Prefix(const QString& text, int bytes) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is measured as one character so its four UTF-8 bytes are never split. A
        // high surrogate in the last position is taken alone.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = encodeUtf8KeepingBytes(QStringView(text).mid(i, n));
        // Stops at the first character that would overflow. For example, with 15 of 16 bytes used,
        // a two-byte "č" ends the text at 15 bytes.
        if (out.size() + ch.size() > bytes)
            break;
        out += ch;
        i += n;
    }
    return out;
}

V1CardRecord EncodeV1Card(const TKarta& card) {
    V1CardRecord r;
    // The 255 fill leaves the name's unused tail at 255, which DecodeV1Card takes as the end of
    // the name.
    r.fill(0xFF);
    r[0] = static_cast<uint8_t>(card.type);
    // A longer identifier is cut to 30 digits and a shorter one padded with 'F'; "1A2B" becomes
    // "1A2B" followed by 26 'F'. A pair that is not hex becomes byte 255.
    const QString id = card.id.left(2 * kV1CardIdBytes).leftJustified(2 * kV1CardIdBytes, u'F');
    for (int k = 0; k < kV1CardIdBytes; ++k) {
        bool ok = false;
        const uint uintByte = id.mid(2 * k, 2).toUInt(&ok, 16);
        r[1 + k] = ok ? static_cast<uint8_t>(uintByte) : 0xFF;
    }
    const QByteArray name = Utf8Prefix(card.name, kV1CardNameBytes);
    // Utf8Prefix keeps the name to at most 16 bytes, so the copy stays within bytes 16..31.
    std::copy(name.begin(), name.end(), r.begin() + 16);
    return r;
}

TKarta DecodeV1Card(std::span<const uint8_t, kV1CardRecordBytes> record) {
    TKarta card;
    card.type = record[0];
    // Only the bytes the type shows are turned into text; a type 0 record yields bytes 1..5 as ten
    // hex digits and ignores the rest.
    const int n = V1CardIdBytes(record[0]);
    for (int k = 0; k < n; ++k)
        card.id += QStringLiteral("%1").arg(record[1 + k], 2, 16, QChar(u'0')).toUpper();
    QByteArray name;
    for (int k = 16; k < kV1CardRecordBytes && record[k] >= 32 && record[k] != 0xFF; ++k)
        name += static_cast<char>(record[k]);
    card.name = decodeUtf8KeepingBytes(name);
    return card;
}

void EncipherV1CardRecord(const CodeTable& table, const LoginKey& key,
                          std::span<uint8_t, kV1CardRecordBytes> r) {
    // Bytes 16..31 are XORed with the already enciphered first half, so deciphering must XOR
    // first, while bytes 0..15 are still enciphered, and only then decipher.
    EncipherBlock(table, key, r.subspan(0, 16), kThreePassSteps16);
    for (int k = 0; k < 16; ++k)
        r[16 + k] ^= r[k];
}

void DecipherV1CardRecord(const CodeTable& table, const LoginKey& key,
                          std::span<uint8_t, kV1CardRecordBytes> r) {
    for (int k = 0; k < 16; ++k)
        r[16 + k] ^= r[k];
    DecipherBlock(table, key, r.subspan(0, 16), kThreePassSteps16);
}

std::optional<V1CardProblem> CheckV1Cards(const std::vector<TKarta>& cards) {
    for (size_t i = 0; i < cards.size(); ++i) {
        // Rows are checked in order and the first bad row is reported. The type is tested before
        // the identifier, so a row bad in both columns reports column 0.
        if (cards[i].type < 0 || cards[i].type >= kTypes)
            return V1CardProblem{i, 0, QStringLiteral("Neplatný typ karty")};
        if (!V1CardIdValid(cards[i].id))
            return V1CardProblem{i, 1, QStringLiteral("Neplatné ID karty")};
    }
    return std::nullopt;
}

std::vector<uint8_t> BuildV1CardTable(const std::vector<TKarta>& cards) {
    std::vector<uint8_t> out;
    // Room for every record plus the end record.
    out.reserve((cards.size() + 1) * kV1CardRecordBytes);
    for (const TKarta& card : cards) {
        const V1CardRecord r = EncodeV1Card(card);
        out.insert(out.end(), r.begin(), r.end());
    }
    // The end record is 32 bytes of 255, so its type byte tells the reader that the table ends.
    out.insert(out.end(), kV1CardRecordBytes, kV1CardTableEnd);
    return out;
}

} // namespace vesk
