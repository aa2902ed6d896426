#pragma once

#include "readers/readerinterface/RozhraniCtecky.h"

#include <QString>

namespace vesk {

class IniFile;
struct TSeznamZarizeni;

// The reader interface's keys in a unit-list section, after the common ones: the settings in file
// order, "Usporadani" as 64 hexadecimal digits (empty while the byte order is not known), no key
// for the bit rate. A missing key takes the file's default, which is not always a new record's
// (TargetID 7, DefaultLED 4). Reading fills the record's password and name from the unit record
// and leaves the bit rate (and a missing byte order) to be taken from the unit.
void WriteInterfaceKeys(const TRozhraniCtecky& record, IniFile& ini, const QString& section);
void ReadInterfaceKeys(const TSeznamZarizeni& unit, TRozhraniCtecky& record, const IniFile& ini,
                       const QString& section);

} // namespace vesk
