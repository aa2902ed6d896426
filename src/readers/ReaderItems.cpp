/*
 * Holds the reader windows' fixed combo-box lists. In the plain lists the index is the stored
 * value; in the coded lists each entry pairs a UTF-8 text with a code. The helpers turn a coded
 * list into parallel texts and codes, so combo index i corresponds to code i, and map a code back
 * to its index.
 */
#include "readers/ReaderItems.h"

#include <array>

namespace vesk {

namespace {
constexpr std::array kMessageTypes{
    CodedItem{"Karta", 136},
    CodedItem{"Globální karta", 150},
    CodedItem{"Data pro potvrzení", 153},
};
constexpr std::array kLeds{
    CodedItem{"Žádná", 0},
    CodedItem{"Červená", 1},
    CodedItem{"Zelená", 4},
    CodedItem{"Modrá", 16},
};
constexpr std::array kCardTypes{
    CodedItem{"Nenahrazovat", 0},
    CodedItem{"MiFare 1k", 1},
    CodedItem{"MiFare Pro", 2},
    CodedItem{"MiFare UL", 3},
    CodedItem{"MiFare 4k", 4},
    CodedItem{"MiFare Pro X", 5},
    CodedItem{"DesFire", 6},
    CodedItem{"MiFare 1k 7bit", 7},
    CodedItem{"MiFare 4k 7bit", 8},
    CodedItem{"MiFare Ostatní", 10},
    CodedItem{"RFID 125kHz", 32},
    CodedItem{"Bluetooth", 33},
    CodedItem{"Wiegand26", 34},
    CodedItem{"Wiegand34", 35},
    CodedItem{"iButton", 64},
    CodedItem{"Data", 65},
    // No code of its own: readers give 255 for a medium they cannot tell.
    CodedItem{"Neznámý", 255},
};
} // namespace

QStringList ItemTexts(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

// Built on first use and kept for the program's lifetime, so callers may hold the reference.
const QStringList& LockAccessItems() {
    static const QStringList items = ItemTexts({"Úplný", "Šifrování LVF"});
    return items;
}

const QStringList& BusCipherItems() {
    static const QStringList items = ItemTexts({"Žádné", "Jednoduché LVF", "Dvojité LVF"});
    return items;
}

std::span<const CodedItem> MessageTypeItems() {
    // The span views a static array, so it stays valid for the whole program.
    return kMessageTypes;
}

std::span<const CodedItem> ReaderLedItems() {
    return kLeds;
}

std::span<const CodedItem> ReaderCardTypeItems() {
    return kCardTypes;
}

QStringList ItemTexts(std::span<const CodedItem> items) {
    QStringList out;
    for (const CodedItem& item : items)
        out << QString::fromUtf8(item.text);
    return out;
}

std::vector<int32_t> ItemCodes(std::span<const CodedItem> items) {
    std::vector<int32_t> codes;
    for (const CodedItem& item : items)
        codes.push_back(item.code);
    return codes;
}

// A linear search that returns the first index with the given code: in the LED list, code 4 gives
// index 2, and code 2 gives nothing.
std::optional<int> ItemOfCode(std::span<const CodedItem> items, int32_t code) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].code == code)
            return static_cast<int>(i);
    return std::nullopt;
}

} // namespace vesk
