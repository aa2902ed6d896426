#pragma once

#include "base/CodeTable.h"
#include "unitlist/Karta.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

// A version 1 controller's card table: 32-byte records from memory address 256, a record whose type
// byte is 255 ends it.
inline constexpr uint32_t kV1CardTableAddress = 256;
inline constexpr int kV1CardRecordBytes = 32;
inline constexpr int kV1CardIdBytes = 15;
inline constexpr int kV1CardNameBytes = 16;
inline constexpr uint8_t kV1CardTableEnd = 255;
// Used for the progress gauge when the controller tells neither its card count nor its capacity.
inline constexpr int kV1UnknownCardCount = 3500;

using V1CardRecord = std::array<uint8_t, kV1CardRecordBytes>;

// Card type codes 0..12 and their names ("Karta", "Master karta", ...).
QString V1CardTypeName(int code); // "? (" + two hex digits + ")" past 12
// Code of a name, compared exactly; nothing for a name not in the table ("Neplatný typ karty").
std::optional<int> V1CardTypeCode(const QString& name);
// The ten names of the grid's pick list, in its order.
QStringList V1GridCardTypeNames();
// The ten names of the card dialog's combo (card and iButton alternating).
QStringList V1DialogCardTypeNames();
// Identifier bytes a record of the type shows: 5 for cards, 6 for iButtons, 15 for the rest.
int V1CardIdBytes(int code);
enum class V1Medium { Card, IButton, None };
V1Medium V1CardMedium(int code);
// The type of the same class for the other medium ("Master karta" <-> "Master iButton"); types
// without a medium are returned unchanged.
int V1CardTypeForMedium(int code, V1Medium medium);

// The 32-byte record of a card: type, identifier padded with "F" to 30 hex digits (a longer one is
// refused by V1CardIdValid before), owner name cut to 16 bytes at a character boundary and padded
// with 255.
V1CardRecord EncodeV1Card(const TKarta& card);
// A record read back; the identifier is as long as its type shows, the name ends at the first byte
// below 32 or equal to 255.
TKarta DecodeV1Card(std::span<const uint8_t, kV1CardRecordBytes> record);

// The identifier text of a card: hex digit pairs, at most 30 digits.
bool V1CardIdValid(const QString& id);

// A card record on an enciphered link: bytes 0..15 enciphered with the login key (48 steps), bytes
// 16..31 XORed with the enciphered bytes 0..15.
void EncipherV1CardRecord(const CodeTable& table, const LoginKey& key,
                          std::span<uint8_t, kV1CardRecordBytes> r);
void DecipherV1CardRecord(const CodeTable& table, const LoginKey& key,
                          std::span<uint8_t, kV1CardRecordBytes> r);

// The first bad row of a card list before a write or a confirmation; column 0 the type, 1 the
// identifier.
struct V1CardProblem {
    size_t row = 0;
    int column = 0;
    QString message; // "Neplatný typ karty" or "Neplatné ID karty"
};
std::optional<V1CardProblem> CheckV1Cards(const std::vector<TKarta>& cards);

// The whole table as the bus write sends it: the records and the end record.
std::vector<uint8_t> BuildV1CardTable(const std::vector<TKarta>& cards);

// Text cut to at most `bytes` UTF-8 bytes without splitting a character.
QByteArray Utf8Prefix(const QString& text, int bytes);

} // namespace vesk
