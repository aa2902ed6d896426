/*
 * Holds the reader-interface combo-box lists as static data. The two plain lists, whose item index
 * is the stored value, are built once as QStringLists. The two coded lists are constexpr arrays of
 * text and code returned as spans over static storage. Their codes are not consecutive: card types
 * jump to 10, 32, 64 and 255, and the LED codes are single bits. A combo box's index must
 * therefore be mapped through the item's code and never stored directly.
 */
#include "readers/readerinterface/ReaderInterfaceItems.h"

#include <array>

namespace vesk {

namespace {
constexpr std::array kCardTypes{
    CodedItem{"Nenahrazovat", 0},    CodedItem{"MiFare 1k", 1},      CodedItem{"MiFare Pro", 2},
    CodedItem{"MiFare UL", 3},       CodedItem{"MiFare 4k", 4},      CodedItem{"MiFare Pro X", 5},
    CodedItem{"DesFire", 6},         CodedItem{"MiFare 1k 7bit", 7}, CodedItem{"MiFare 4k 7bit", 8},
    CodedItem{"MiFare Ostatní", 10}, CodedItem{"RFID 125kHz", 32},   CodedItem{"Bluetooth", 33},
    CodedItem{"Wiegand26", 34},      CodedItem{"Wiegand34", 35},     CodedItem{"iButton", 64},
    CodedItem{"Neznámý", 255},
};
constexpr std::array kLeds{
    CodedItem{"Žádná", 0}, CodedItem{"Červená", 1},           CodedItem{"Zelená", 2},
    CodedItem{"Modrá", 4}, CodedItem{"+5V na svorce LED", 8},
};
} // namespace

const QStringList& ReaderTypeItems() {
    static const QStringList items = ItemTexts({"Zakázáno", "Wiegand26", "Wiegand34", "WiegandAuto", "Serial",
                                                "AXA", "Klávesnice Wiegand26", "WiegandRaw"});
    return items;
}

const QStringList& TerminalPItems() {
    static const QStringList items =
        ItemTexts({"Piezo", "Signál", "Odchodové tlačítko", "Invertovaný signál"});
    return items;
}

std::span<const CodedItem> CardTypeItems() {
    return kCardTypes;
}

std::span<const CodedItem> DefaultLedItems() {
    return kLeds;
}

} // namespace vesk
