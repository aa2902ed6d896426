#pragma once

#include "unitlist/SeznamZarizeni.h"

#include <QString>

namespace vesk {

class IniFile;

// Door-controller keys of a unit-list section: the configuration block, the Bluetooth address, the
// groups (version 2), the cards and the access records.
//
// Written only for controllers, in file order; `version` (1 or 2) selects the card keys and the
// groups.
void writeControllerKeys(const TSeznamZarizeni& unit, int version, IniFile& ini, const QString& section);
// Read for every section, with the file defaults; unit.id, name and password must already be set
// (they are the defaults of "DevID", "KPopis" and "KHeslo"). The card and record counts are cut to
// what a controller of the unit's type can hold.
void readControllerKeys(TSeznamZarizeni& unit, const IniFile& ini, const QString& section);

} // namespace vesk
