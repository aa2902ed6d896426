#pragma once

#include "readers/pn512/CteckaPN512.h"
#include "unitlist/FieldTable.h"

namespace vesk {

class IniFile;
struct TSeznamZarizeni;

// The PN512 reader's settings in the order of the unit-list file: keys, ranges, scales, the combo
// boxes' codes, the window's controls and messages. The byte settings (messages, keys, permission
// bits, openers) are custom fields whose keys hold hexadecimal bytes. The LED order and the
// automatic opening have no key (notInFile); neither has permission byte 15.
const FieldTable<TCteckaPN512>& Pn512Fields();

// Messages of the byte settings the window checks itself.
QString Pn512OrderingErrorText();
QString Pn512MessageErrorText(bool open, bool badHex);

// The keys of a unit-list section. Reading takes the record's password, name and code table from
// the unit record and leaves the values without a key to be read from the unit.
void WritePn512Keys(const TCteckaPN512& record, IniFile& ini, const QString& section);
void ReadPn512Keys(const TSeznamZarizeni& unit, TCteckaPN512& record, const IniFile& ini,
                   const QString& section);

} // namespace vesk
