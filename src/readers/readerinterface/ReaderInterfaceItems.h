#pragma once

#include "readers/ReaderItems.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>

namespace vesk {

// The item lists of the reader-interface window's combo boxes. For the plain lists the item's
// index is what the record stores; the coded lists map each item to a code.

const QStringList& ReaderTypeItems(); // TypCtecky: "Zakázáno", "Wiegand26", ...
const QStringList& TerminalPItems();  // PConfig: "Piezo", "Signál", ...

// NahradaCB: card types that replace the type of a read card. The last item, "Neznámý", stands
// for the type code 255 that readers give a medium they cannot tell.
std::span<const CodedItem> CardTypeItems();
// DefaultLEDCB: 0 none, 1 red, 2 green, 4 blue, 8 +5 V on terminal LED.
std::span<const CodedItem> DefaultLedItems();

} // namespace vesk
