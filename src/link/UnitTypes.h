#pragma once

#include <QString>

namespace vesk {

// Unit type codes of the bus that this tool edits.
enum UnitTypeCode : int {
    UnitArdelV1 = 39,
    UnitRT37 = 47,
    UnitArdel2015 = 50,
    UnitReaderInterface = 55,
    UnitPN512 = 57,
    UnitBluetoothReader = 58,
    UnitRfidReader = 60,
    UnitZL9 = 61,
};

// Display name of a unit type code ("Čtečka RT37"); codes outside 0..62 as four hex digits.
QString UnitTypeName(int code);
// Identifier used in "DType=" texts ("dtCteckaRT37"); codes outside 0..62 as four hex digits.
QString UnitTypeIdentifier(int code);
bool IsHandledUnitType(int code);

} // namespace vesk
