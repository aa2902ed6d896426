#pragma once

#include "readers/readerinterface/RozhraniCtecky.h"
#include "unitlist/FieldTable.h"

namespace vesk {

class IniFile;
struct TSeznamZarizeni;

// The reader interface's settings in the order of the unit-list file: keys, ranges, the scale of
// the times, the combo boxes' codes, the window's controls and messages. A missing key takes the
// file's default, which is not always a new record's (TargetID 7, DefaultLED 4). The bit rate has no
// key; the byte order ("Usporadani", 64 hexadecimal digits) is empty while it is not known.
const FieldTable<TRozhraniCtecky>& ReaderInterfaceFields();

// The keys of a unit-list section. Reading takes the record's password, name and code table from
// the unit record and leaves the bit rate (and a missing byte order) to be read from the unit.
void WriteInterfaceKeys(const TRozhraniCtecky& record, IniFile& ini, const QString& section);
void ReadInterfaceKeys(const TSeznamZarizeni& unit, TRozhraniCtecky& record, const IniFile& ini,
                       const QString& section);

} // namespace vesk
