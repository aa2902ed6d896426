#include "readers/pn512/Pn512Items.h"

#include <array>

namespace vesk {

namespace {
constexpr std::array kLeds{
    CodedItem{"Žádná", 0},
    CodedItem{"Červená", 1},
    CodedItem{"Zelená", 4},
    CodedItem{"Modrá", 16},
};
constexpr std::array kCardTypes{
    CodedItem{"Nenahrazovat", 0},    CodedItem{"MiFare 1k", 1},      CodedItem{"MiFare Pro", 2},
    CodedItem{"MiFare UL", 3},       CodedItem{"MiFare 4k", 4},      CodedItem{"MiFare Pro X", 5},
    CodedItem{"DesFire", 6},         CodedItem{"MiFare 1k 7bit", 7}, CodedItem{"MiFare 4k 7bit", 8},
    CodedItem{"MiFare Ostatní", 10}, CodedItem{"RFID 125kHz", 32},   CodedItem{"Bluetooth", 33},
    CodedItem{"Wiegand26", 34},      CodedItem{"Wiegand34", 35},     CodedItem{"iButton", 64},
    CodedItem{"Data", 65},           CodedItem{"Neznámý", 255},
};
constexpr std::array kSchemes{
    CodedItem{"Základní", 10},
    CodedItem{"ISO", 26},
    CodedItem{"AES", 170},
};
} // namespace

const QStringList& NotificationItems() {
    static const QStringList items = ItemTexts({"ID", "Heslo", "Data", "Ověření"});
    return items;
}

const QStringList& Pn512CipherItems() {
    static const QStringList items =
        ItemTexts({"Žádné", "Jednoduché LVF", "Dvojité LVF", "Inicializace", "Konfigurace"});
    return items;
}

const QStringList& KeyTypeItems() {
    static const QStringList items = ItemTexts({"DES", "3DES", "3K3DES", "AES"});
    return items;
}

const QStringList& OpenerCommandItems() {
    static const QStringList items =
        ItemTexts({"Byte", "Zpráva", "brControl (1)", "brControl (2)", "brControl (3)", "brControl (4)",
                   "brControl (5)", "ardelOpen", "cmdOpen", "cmdCodeOK", "doOpen"});
    return items;
}

std::span<const CodedItem> Pn512LedItems() {
    return kLeds;
}

std::span<const CodedItem> Pn512CardTypeItems() {
    return kCardTypes;
}

std::span<const CodedItem> AuthenticationSchemeItems() {
    return kSchemes;
}

} // namespace vesk
