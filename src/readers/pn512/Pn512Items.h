#pragma once

#include "readers/ReaderItems.h"

namespace vesk {

// The item lists of the PN512 window's combo boxes (the message types and lock access are the
// readers' shared lists).

const QStringList& NotificationItems();  // TypOznameni: "ID", "Heslo", "Data", "Ověření"
const QStringList& Pn512CipherItems();   // Sifrovani: "Žádné" ... "Konfigurace"
const QStringList& KeyTypeItems();       // AuthenticationKey (item + 1): "DES" ... "AES"
const QStringList& OpenerCommandItems(); // PrikazCB1..8: "Byte", "Zpráva", ... "doOpen"

// AuthenticationSchemeCB: 10 "Základní", 26 "ISO", 170 "AES".
std::span<const CodedItem> AuthenticationSchemeItems();

} // namespace vesk
