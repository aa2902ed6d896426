#pragma once

#include "readers/rfid/CteckaRFID.h"
#include "unitlist/FieldTable.h"

namespace vesk {

class IniFile;
struct TSeznamZarizeni;

// The RFID reader's settings in the order of the unit-list file and of the EEPROM image: keys,
// ranges, scales, the combo boxes' codes, the window's controls and messages. The byte settings
// (orders, messages, openers) are custom fields whose keys hold hexadecimal bytes; the password is
// secret.
const FieldTable<TCteckaRFID>& RfidFields();

// The keys of a unit-list section. Reading takes the record's password, name and code table from
// the unit record (which the same section's "Heslo" and "Popis" filled).
void WriteRfidKeys(const TCteckaRFID& record, IniFile& ini, const QString& section);
void ReadRfidKeys(const TSeznamZarizeni& unit, TCteckaRFID& record, const IniFile& ini,
                  const QString& section);

} // namespace vesk
