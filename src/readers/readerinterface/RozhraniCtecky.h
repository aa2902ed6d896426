#pragma once

#include "base/CodeTable.h"
#include "cipher/FactorySettings.h"
#include "link/UnitTypes.h"
#include "unitlist/TypeSettings.h"

#include <QString>

#include <array>
#include <cstdint>

namespace vesk {

// Option bits of TRozhraniCtecky::Config (bits 5-7 stay zero).
enum InterfaceConfigBit : int32_t {
    InterfaceAutoOpen = 1,         // "Automatické otevření"
    InterfaceZmenaRele = 2,        // "Změna relé": toggle instead of a pulse of CasRele
    InterfaceOdchoziZprava = 4,    // "Odchozí zpráva": the exit button reports itself
    InterfaceInvertValues = 8,     // "Invertovat hodnoty"
    InterfaceOdchodNemeniLED = 16, // "Odchod nemění LED"
};

// Input bits of TRozhraniCtecky::InputConfig: pull-up and pull-down resistors, inversion and RS232
// levels of the reader lines D1 (TX) and D0 (RX).
enum InterfaceInputBit : int32_t {
    InterfacePullUpTxD1 = 1,
    InterfacePullUpRxD0 = 2,
    InterfacePullDownTxD1 = 4,
    InterfacePullDownRxD0 = 8,
    InterfaceInvertTxD1 = 16,
    InterfaceInvertRxD0 = 32,
    InterfaceRS232TX = 64,
    InterfaceRS232RX = 128,
};

inline constexpr size_t kOrderingBytes = 32;
using OrderingTable = std::array<int8_t, kOrderingBytes>;

// Data from the external reader in their own order: positions 1..32.
constexpr OrderingTable identityOrdering() {
    OrderingTable t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<int8_t>(i + 1);
    return t;
}

// What a factory-fresh reader interface holds where a new record has nothing else to go by: 9600
// Bd on its serial line, the LEDs lit for 3 s, the reader's bytes in their own order. The
// simulator's factory image holds the same.
inline constexpr int32_t kFactoryBitrate = 9600;
inline constexpr int32_t kFactoryCasLED = 30;

// Settings of a reader interface (type 55): its EEPROM image field by field and its code table
// (the FLASH image). Numbers are kept as the unit stores them: times in tenths of a second, the
// bit rate in bit/s (stored ÷ 100), codes as codes.
struct TRozhraniCtecky : TypeSettingsOf<TRozhraniCtecky, UnitReaderInterface> {
    int32_t TargetID = 0;     // unit that receives the read cards ("Oznamovat")
    int32_t TypCtecky = 1;    // external reader type: item of "Typ čtečky"
    int32_t Config = 0;       // InterfaceConfigBit
    int32_t AutoOpenTime = 0; // opens by itself after losing the superior unit; 0 = never
    int32_t CasRele = 30;     // relay time
    int32_t sndAutoOpen = 17; // sound numbers
    int32_t sndOpen = 21;
    int32_t sndDenied = 22;
    int32_t DefaultLED = 2;        // LED mask: 1 red, 2 green, 4 blue, 8 +5 V on terminal LED
    int32_t InputConfig = 3;       // InterfaceInputBit
    int32_t PConfig = 0;           // function of terminal P
    int32_t CasLimitCtecky = 5;    // ms until an incomplete reader transfer is dropped
    int32_t WiegandNextBit = 30;   // reader data ignored for this long, 1/60 ms
    int32_t Nahrada = 0;           // card type put over a read card's own; 0 = none
    int32_t ZmenaDelky = 0;        // data length forced to this many bytes; 0 = unchanged
    int32_t Sifrovani = 0;         // bus ciphering
    int32_t PristupZamku = 0;      // relay command: 0 plain, 1 enciphered only
    int32_t ZpravaZJednotky = 136; // message type sent to the superior unit
    int32_t Bitrate = kFactoryBitrate;
    int32_t DelkaKlavesnice = 0; // keypad code length
    int32_t CasKlavesnice = 30;  // keypad time-out
    int32_t CasLED = kFactoryCasLED;
    OrderingTable Usporadani = identityOrdering(); // byte order of the reader's data, positions from 1
    QString Heslo;                                 // copies of the unit record's password and name
    QString Popis = QStringLiteral("Rozhrani ctecky");
    vesk::CodeTable CodeTable = FactorySettings::current().codeTable;

    // The unit-list file holds no bit rate, and may hold no byte order: after loading a list these
    // are not known until the unit is read, and writing the unit keeps its own.
    bool bitrateKnown = true;
    bool orderingKnown = true;

    bool operator==(const TRozhraniCtecky&) const = default;
};

} // namespace vesk
