#pragma once

#include "base/CodeTable.h"
#include "cipher/FactorySettings.h"
#include "link/UnitTypes.h"
#include "unitlist/TypeSettings.h"

#include <QString>

#include <array>
#include <cstdint>

namespace vesk {

// Option bits of byte 0 of TCteckaPN512::Konfigurace (bit 7 stays zero).
enum Pn512Option : uint8_t {
    Pn512OdeslatID = 1,       // "Odeslat ID": the chip's identity after validation
    Pn512OdeslatJmeno = 2,    // "Odeslat jméno": the name stored on the chip
    Pn512OverovatID = 4,      // "Ověřovat ID": identity against the first sector (MIFARE)
    Pn512OdeslatIDName = 8,   // "Odeslat ID a jméno"
    Pn512OvereniOtevira = 16, // "Ověření otevírá"
    Pn512PovolitHavarie = 32, // "Povolit příkaz havárie": flash and beep on the emergency command
    Pn512JednoduchyCip = 64,  // "Jednoduchý čip": MIFARE sector 4, DESFire address 0
};

inline constexpr size_t kPn512KeyBytes = 24;     // CardKey, O_PevnaCast
inline constexpr size_t kPn512MessageBytes = 16; // ZpravaOtevreni, ZpravaZavreni
inline constexpr size_t kPn512PermissionBytes =
    16; // O_Povoleni: rows 1..120 and 8 bits the window never edits
inline constexpr int kPn512PermissionRows = 120;
inline constexpr size_t kPn512Openers = 8; // OteviraniZarizeni / OteviraniPrikazy pairs

using Pn512Key = std::array<uint8_t, kPn512KeyBytes>;
using Pn512Message = std::array<uint8_t, kPn512MessageBytes>;
using Pn512Permissions = std::array<uint8_t, kPn512PermissionBytes>;
using Pn512Ordering = std::array<int8_t, 8>;
using Pn512LedOrder = std::array<uint8_t, 3>;
using Pn512Openers = std::array<uint8_t, kPn512Openers>;

// The fixed part a new reader compares chips with: "Vodarenska", zero-padded.
Pn512Key Pn512DefaultFixedPart();
// Rows 1..120 allowed; the last byte (bits 120..127) clear.
Pn512Permissions Pn512AllRowsAllowed();

// Settings of a PN512 reader (type 57): its 480-byte FLASH image field by field. Numbers are kept
// as the unit stores them (times in tenths or hundredths of a second, codes as codes, the key type
// as 1..4).
struct TCteckaPN512 : TypeSettingsOf<TCteckaPN512, UnitPN512> {
    vesk::CodeTable CodeTable = FactorySettings::current().codeTable;
    int32_t Oznamovat = 7;         // unit ID the reader reports to
    int32_t TypOznameni = 2;       // item: "ID", "Heslo", "Data", "Ověření"
    int32_t ZpravaZJednotky = 153; // message type sent to the superior unit
    int32_t CasRele = 50;          // relay time, tenths of a second
    int32_t PristupZamku = 0;      // item: "Úplný", "Šifrování LVF"
    int32_t Hlasitost = 255;
    int32_t AutoBeep = 0;   // hundredths of a second
    int32_t ZmenaDelky = 0; // forced data length, 0 = unchanged
    int32_t Nahrada = 0;    // card type put over the read one
    int32_t Sifrovani = 0;  // item: "Žádné" ... "Konfigurace"
    int32_t SifrovaneOtevreni = 0;
    int32_t DefaultLED = 0; // 0 none, 1 red, 4 green, 16 blue
    int32_t sndAutoOpen = 17;
    int32_t sndOpen = 21;
    int32_t sndDenied = 22;
    Pn512Ordering Usporadani{1, 2, 3, 4, 5, 6, 7, 8};
    std::array<uint8_t, 4> Konfigurace{Pn512OdeslatID, 0, 0, 0};
    Pn512Message ZpravaOtevreni{}; // a whole bus message; all zero = none
    Pn512Message ZpravaZavreni{};
    int32_t CardAddress = 0;
    int32_t DesfireAppID = 1; // 1..16777215, big-endian in the image
    int32_t DesfireFileNo = 1;
    int32_t AuthenticationScheme = 170; // 10 basic, 26 ISO, 170 AES
    int32_t AuthenticationKey = 4;      // 1 DES, 2 3DES, 3 3K3DES, 4 AES
    int32_t KeyNo = 0;
    int32_t DelkaDat = 16;
    Pn512Key CardKey{};
    Pn512Key O_PevnaCast = Pn512DefaultFixedPart();
    Pn512Permissions O_Povoleni = Pn512AllRowsAllowed();
    int32_t O_Cislo = 0;
    QString Heslo = FactorySettings::current().password; // copies of the unit record's password and name
    QString Popis = QStringLiteral("Čtečka PN512");
    Pn512Openers OteviraniZarizeni{};
    Pn512Openers OteviraniPrikazy{2, 2, 2, 2, 2, 2, 2, 2};
    int32_t OpenByteID = 3;
    int32_t OpenByteValue = 1;
    Pn512LedOrder ZmenaLED{1, 2, 3};
    int32_t AutoOpen = 0; // tenths of a second; 0 = off

    // The unit-list file has no key for the LED order, the automatic opening and permission byte 15,
    // and a new record does not know the unit's: until the unit is read (or the window sets them)
    // writing the reader keeps the unit's own.
    bool zmenaLedKnown = false;
    bool autoOpenKnown = false;
    bool povoleniTailKnown = false;

    bool unitOnlyValuesKnown() const { return zmenaLedKnown && autoOpenKnown && povoleniTailKnown; }
    bool operator==(const TCteckaPN512&) const = default;
};

} // namespace vesk
