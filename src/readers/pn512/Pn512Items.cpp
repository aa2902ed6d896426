/*
 * Builds the PN512 window's combo-box item lists. Each text list is made once, on the first call,
 * into a function-local static and returned by reference, so every caller shares the same list.
 */
#include "readers/pn512/Pn512Items.h"

#include <array>

namespace vesk {

namespace {
// Unlike the text lists, each authentication scheme pairs its text with a code. The constexpr
// array has static storage, so the span returned below stays valid for the program's whole run.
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

// Function-local statics are initialised once, even when several threads call at the same time.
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

std::span<const CodedItem> AuthenticationSchemeItems() {
    return kSchemes;
}

} // namespace vesk
