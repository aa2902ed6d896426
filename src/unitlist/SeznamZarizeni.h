#pragma once

#include "unitlist/TypeSettings.h"
#include "unitlist/Karta.h"
#include "unitlist/Konfigurace.h"
#include "unitlist/Pristup.h"
#include "base/CodeTable.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace vesk {

// One unit of the installation as the program knows it. Copying a record copies everything,
// including its settings record (deep copy), so the controller "template" operations and windows
// that edit a copy never alias another unit's settings.
struct TSeznamZarizeni {
    int32_t id = 0;    // bus address 1..254
    int32_t type = 0;  // unit type code
    QString btAddress; // "00:1A:7D:DA:71:13" for a controller reached over Bluetooth, else empty
    QString name;      // "Popis"
    QString password;  // "Heslo"
    CodeTable codeTable{};
    std::vector<TKarta> cards;
    std::vector<TPristup> records;
    TKonfigurace config;
    int32_t cardCapacity = 0; // 32-byte card slots; filled when a controller is read
    TypeSettingsPtr settings; // reader-type units only

    // Keys of the unit's section in a loaded unit-list file that this program does not write
    // itself (types whose keys it does not know yet, keys of other program versions). They are
    // written back after the program's own keys so that saving loses nothing.
    std::vector<std::pair<QString, QString>> keptKeys;

    template <class T> T* settingsAs() const { return settings.template as<T>(); }
};

// Line of the unit in the main list: the Bluetooth address or the unit ID, a blank, the name.
QString unitListLine(const TSeznamZarizeni& unit);

// Code-table helpers. A unit added by hand has an all-zero table until its first login gives it
// the current one.
bool codeTableIsZero(const TSeznamZarizeni& unit);
void copyCurrentCodeTable(const CodeTable& current, TSeznamZarizeni& unit);
void takeUnitCodeTable(const TSeznamZarizeni& unit, CodeTable& current);

} // namespace vesk
