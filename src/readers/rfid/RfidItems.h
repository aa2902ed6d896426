#pragma once

#include "readers/ReaderItems.h"

namespace vesk {

// The RFID window's own combo list (the message types, LEDs, card types, ciphers and lock access
// are the readers' shared lists).
const QStringList& RfidOpenerCommandItems(); // PrikazCB1..8: "Byte", "Zpráva", ... "cmdCodeOK"

} // namespace vesk
