/*
 * Keeps the opener-command combo texts in a function-local static built once by ItemTexts and
 * returned by reference.
 */
#include "readers/rfid/RfidItems.h"

namespace vesk {

const QStringList& RfidOpenerCommandItems() {
    static const QStringList items =
        ItemTexts({"Byte", "Zpráva", "brControl (1)", "brControl (2)", "brControl (3)", "brControl (4)",
                   "brControl (5)", "ardelOpen", "cmdOpen", "cmdCodeOK"});
    return items;
}

} // namespace vesk
