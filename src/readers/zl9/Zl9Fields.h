#pragma once

#include "readers/zl9/ZL9.h"
#include "unitlist/FieldTable.h"

namespace vesk {

class IniFile;
struct TSeznamZarizeni;

// The ZL9's settings in the order of the unit-list file: keys and defaults, ranges, the scale of
// the times, the window's controls and messages. The relay pairs are one number each here (the
// window shows them as two choices), the keypad code, caller IDs and messages are bytes.
const FieldTable<TZL9>& Zl9Fields();

// The unit-list keys of a ZL9; reading them takes the password, name and code table from the unit
// record, which holds them for every unit.
void WriteZl9Keys(const TZL9& record, IniFile& ini, const QString& section);
void ReadZl9Keys(const TSeznamZarizeni& unit, TZL9& record, const IniFile& ini, const QString& section);

} // namespace vesk
