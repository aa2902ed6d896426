#pragma once

#include "base/CodeTable.h"
#include "cipher/FactorySettings.h"
#include "link/UnitTypes.h"
#include "unitlist/TypeSettings.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace vesk {

// Option bits of TCteckaRFID::Config (the check boxes' Tags).
enum RfidOption : int32_t {
    RfidOpenEncryptedInfo = 1, // "Potvrzení otevření": success only after the opened unit confirms
    RfidZmenaRele = 2,         // "Změna relé": a card toggles the relay instead of pulsing it
    RfidOdchoziZprava = 4,     // "Odchozí zpráva": the exit button reports itself
    RfidInvertValues = 8,      // "Invertovat hodnoty"
    RfidOdchodNemeniLED = 16,  // "Odchod nemění LED"
    RfidOdchoziOtevreni = 32,  // "Odchozí otevření": the exit button sends the open messages
    RfidPovolitHavarie = 64,   // "Příkaz havárie": the emergency command in clear is accepted
};

inline constexpr size_t kRfidMessageBytes = 16;
inline constexpr size_t kRfidOpeners = 8;

using RfidMessage = std::array<uint8_t, kRfidMessageBytes>;
using RfidOrdering = std::array<int8_t, 8>;
using RfidOpeners = std::array<uint8_t, kRfidOpeners>;
using RfidLedOrder = std::array<uint8_t, 3>;

// Settings of an RFID reader (type 60): its EEPROM image field by field and its code table (the
// FLASH image). Numbers are kept as the unit stores them: times in tenths of a second, the reader
// period in units of 10 ms, codes as codes.
struct TCteckaRFID : TypeSettingsOf<TCteckaRFID, UnitRfidReader> {
    int32_t Oznamovat = 1;         // unit ID the reader reports to
    int32_t ZpravaZJednotky = 153; // message type sent to that unit
    int32_t CasRele = 30;          // relay time
    int32_t AutoOpen = 0;          // 0 = off
    int32_t Config = 68;           // RfidOption bits
    int32_t DefaultLED = 16;       // 0 none, 1 red, 4 green, 16 blue
    int32_t Sifrovani = 0;         // item: "Žádné", "Jednoduché LVF", "Dvojité LVF"
    int32_t PristupZamku = 0;      // item: "Úplný", "Šifrování LVF"
    int32_t ZmenaDelky = 0;        // data length forced on reported cards; 0 = unchanged
    int32_t Nahrada = 0;           // card type put over the read one; 0 = none
    int32_t sndAutoOpen = 17;      // sound numbers
    int32_t sndOpen = 21;
    int32_t sndDenied = 22;
    int32_t PeriodaCtecky = 20;   // 10 ms units
    int32_t ZapomenutiKarty = 10; // time before the same card is reported again
    int32_t SifrovaneOtev = 0;    // unit that receives the enciphered open command
    int32_t OpenByteID = 3;
    int32_t OpenByteValue = 1;
    int32_t JasLED = 255;      // blue LED brightness
    int32_t HavarieDevice = 0; // only this unit may send the emergency command; 0 = any
    RfidOrdering Usporadani{1, 2, 3, 4, 5, 6, 7, 8};
    RfidMessage ZpravaOtevreni{}; // a whole bus message; all zero = none
    RfidMessage ZpravaZavreni{};
    RfidOpeners OteviraniZarizeni{};
    RfidOpeners OteviraniPrikazy{2, 2, 2, 2, 2, 2, 2, 2};
    RfidLedOrder ZmenaLED{1, 2, 3};
    QString Heslo = FactorySettings::current().password; // the reader's own password
    QString Popis = QStringLiteral("Čtečka RFID");
    vesk::CodeTable CodeTable = FactorySettings::current().codeTable;

    bool operator==(const TCteckaRFID&) const = default;
};

} // namespace vesk
