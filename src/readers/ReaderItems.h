#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vesk {

// Combo-box items that the reader windows share. For the plain lists the item's index is what the
// record stores; the coded lists map each item to a code.

struct CodedItem {
    const char* text; // UTF-8
    int32_t code;
};

const QStringList& LockAccessItems(); // PristupZamku: "Úplný", "Šifrování LVF"
const QStringList& BusCipherItems();  // Sifrovani: "Žádné", "Jednoduché LVF", "Dvojité LVF"
// ZpravaZJednotkyCB: 136 "Karta", 150 "Globální karta", 153 "Data pro potvrzení".
std::span<const CodedItem> MessageTypeItems();
// DefaultLEDCB: 0 none, 1 red, 4 green, 16 blue.
std::span<const CodedItem> ReaderLedItems();
// NahradaCB of the PN512 and RFID readers: the card types with "Data"; "Neznámý" stands for 255, the code
// readers give a medium they cannot tell.
std::span<const CodedItem> ReaderCardTypeItems();

QStringList ItemTexts(std::span<const CodedItem> items);
std::vector<int32_t> ItemCodes(std::span<const CodedItem> items);
// The item that stands for a code, or nothing.
std::optional<int> ItemOfCode(std::span<const CodedItem> items, int32_t code);
// The plain texts of a UTF-8 list.
QStringList ItemTexts(std::initializer_list<const char*> items);

} // namespace vesk
