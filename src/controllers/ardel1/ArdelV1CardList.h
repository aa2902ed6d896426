#pragma once

#include "unitlist/Karta.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace vesk {

// A version 1 unit's cards as the card-list file ("[Seznam karet]", type name;ID;owner).
QByteArray V1CardListFile(const std::vector<TKarta>& cards);

// The file read as "Načíst soubor" reads it, in place of `cards`. A type name the controller does
// not know or an identifier it cannot store leaves `cards` as they were and gives the message
// ("Neplatný typ karty", "Neplatné ID karty"); empty when every card went in. Owner names are cut
// to what the controller keeps.
QString ReadV1CardListFile(const QByteArray& file, std::vector<TKarta>& cards);

} // namespace vesk
