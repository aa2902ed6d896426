/*
 * Small helpers over one unit record: its line in the main list and copying the code table to or
 * from the program's current table.
 */
#include "unitlist/SeznamZarizeni.h"

#include <algorithm>

namespace vesk {

QString unitListLine(const TSeznamZarizeni& unit) {
    // A Bluetooth address replaces the ID when set, giving "12 Door" or "00:1A:7D:DA:71:13 Door".
    const QString head = unit.btAddress.isEmpty() ? QString::number(unit.id) : unit.btAddress;
    return head + u' ' + unit.name;
}

bool codeTableIsZero(const TSeznamZarizeni& unit) {
    return std::all_of(unit.codeTable.begin(), unit.codeTable.end(), [](uint8_t b) { return b == 0; });
}

void copyCurrentCodeTable(const CodeTable& current, TSeznamZarizeni& unit) {
    unit.codeTable = current;
}

void takeUnitCodeTable(const TSeznamZarizeni& unit, CodeTable& current) {
    current = unit.codeTable;
}

} // namespace vesk
