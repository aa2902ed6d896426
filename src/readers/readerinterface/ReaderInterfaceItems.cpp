#include "readers/readerinterface/ReaderInterfaceItems.h"

#include <array>

namespace vesk {

namespace {
QStringList texts(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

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
constexpr std::array kMessageTypes{
    CodedItem{"Karta", 136},
    CodedItem{"Globální karta", 150},
    CodedItem{"Data pro potvrzení", 153},
};
} // namespace

const QStringList& ReaderTypeItems() {
    static const QStringList items = texts({"Zakázáno", "Wiegand26", "Wiegand34", "WiegandAuto", "Serial",
                                            "AXA", "Klávesnice Wiegand26", "WiegandRaw"});
    return items;
}

const QStringList& TerminalPItems() {
    static const QStringList items = texts({"Piezo", "Signál", "Odchodové tlačítko", "Invertovaný signál"});
    return items;
}

const QStringList& BusCipherItems() {
    static const QStringList items = texts({"Žádné", "Jednoduché LVF", "Dvojité LVF"});
    return items;
}

const QStringList& LockAccessItems() {
    static const QStringList items = texts({"Úplný", "Šifrování LVF"});
    return items;
}

std::span<const CodedItem> CardTypeItems() {
    return kCardTypes;
}

std::span<const CodedItem> DefaultLedItems() {
    return kLeds;
}

std::span<const CodedItem> MessageTypeItems() {
    return kMessageTypes;
}

QStringList ItemTexts(std::span<const CodedItem> items) {
    QStringList out;
    for (const CodedItem& item : items)
        out << QString::fromUtf8(item.text);
    return out;
}

std::optional<int> ItemOfCode(std::span<const CodedItem> items, int32_t code) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].code == code)
            return static_cast<int>(i);
    return std::nullopt;
}

} // namespace vesk
