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

// Bits of TZL9::Config, one check box each.
enum Zl9Option : int32_t {
    Zl9VyzadovatOdpoved = 1,
    Zl9NahodnyCas = 2,
    Zl9TelefonIDs = 4,
    Zl9VolaniIDs = 8,
    Zl9AnyVirtualCall = 16,
    Zl9VolaniRusiAlarm = 32,
    Zl9TelefonRusiAlarm = 64,
    Zl9PristupRusiAlarm = 128,
    Zl9SirCommands = 256,
    Zl9PovolitHavarie = 512,
};

// Input masks (inversion, immediate and delayed action, the four message masks).
enum Zl9Input : int32_t { Zl9InputA = 1, Zl9InputB = 2 };

inline constexpr size_t kZl9CodeDigits = 6;
inline constexpr size_t kZl9CallerIds = 8;
inline constexpr size_t kZl9MessageBytes = 16;
inline constexpr size_t kZl9TextBytes = 16; // password, description, alarm text
inline constexpr uint8_t kZl9InvalidDigit = 255;

using Zl9Code = std::array<uint8_t, kZl9CodeDigits>;
using Zl9CallerIds = std::array<uint8_t, kZl9CallerIds>;
using Zl9Message = std::array<uint8_t, kZl9MessageBytes>;

// Settings of a ZL9 alarm and relay unit (type 61), as the unit stores them: times in tenths of a
// second, each relay pair as one byte (relay B's choice in the high four bits, relay A's in the
// low four), the keypad code as one byte per digit.
struct TZL9 : TypeSettingsOf<TZL9, UnitZL9> {
    vesk::CodeTable CodeTable = FactorySettings::current().codeTable;
    int32_t Oznamovat = 1;
    int32_t CasRele1 = 30; // tenths of a second
    int32_t CasRele2 = 30;
    int32_t CasZakmitu = 50; // ms
    int32_t NegaceVstupu = 0;
    int32_t Sifrovani = 0;    // "Žádné", "Jednoduché LVF", "Dvojité LVF"
    int32_t PristupZamku = 0; // "Úplný", "Šifrování LVF"
    int32_t ReleCode = 0;
    int32_t ReleCodeOK = 0;
    int32_t ReleTelefon = 0;
    int32_t ReleCall = 0;
    int32_t PrideleniKodu = 0; // the unit whose keypad may enter the code
    int32_t Group = 0;
    int32_t CasZmeny = 0; // tenths of a second between input-state reports
    int32_t PocetOpakovani = 0;
    int32_t DobaOpakovani = 10;
    int32_t Config = 0; // Zl9Option bits
    int32_t ReleAlarm = 0;
    int32_t ReleAlarmDis = 0;
    int32_t PocetAlarmu = 10;
    int32_t IDRusiAlarm = 0;
    int32_t AktivaceAlarmu = 30; // s
    int32_t AlarmInputs = 0;
    int32_t EnterInputs = 0;
    int32_t Sirena = 0;
    int32_t Z1Inputs1 = 0;
    int32_t Z1Inputs0 = 0;
    int32_t Z2Inputs1 = 0;
    int32_t Z2Inputs0 = 0;
    int32_t AkceByteID = 0;
    int32_t AkceByteValue = 0;
    int32_t Akce1Komu = 0;
    int32_t Akce2Komu = 0;
    int32_t ReleOpen = 0;
    int32_t HavarieDevice = 0;
    int32_t Casovac1 = 0; // s
    int32_t Casovac2 = 0;
    int32_t ParamCasovace1 = 0; // bit i = timer option i
    int32_t ParamCasovace2 = 0;
    int32_t Akce1 = 0;
    int32_t Akce2 = 0;
    int32_t Akce1OFF = 0;
    int32_t Akce2OFF = 0;
    int32_t AkceHavarie1 = 0;
    int32_t AkceHavarie0 = 0;
    int32_t ZapomenoutSirenu = 30; // min
    // The four additional IDs: the ID, its relay pair and its virtual number (16 bits).
    int32_t DidId1 = 0, DidId2 = 0, DidId3 = 0, DidId4 = 0;
    int32_t DidRele1 = 0, DidRele2 = 0, DidRele3 = 0, DidRele4 = 0;
    int32_t DidVirt1 = 0, DidVirt2 = 0, DidVirt3 = 0, DidVirt4 = 0;
    Zl9CallerIds PovolenaIDCall{};
    Zl9Code Code{kZl9InvalidDigit, kZl9InvalidDigit, kZl9InvalidDigit,
                 kZl9InvalidDigit, kZl9InvalidDigit, kZl9InvalidDigit};
    Zl9Message Zprava1{};
    Zl9Message Zprava2{};
    QString Heslo = FactorySettings::current().password; // copies of the unit record's password and name
    QString Popis = QStringLiteral("ZL9");
    QString TextAlarmu = QStringLiteral("Alarm ZL9!");

    bool operator==(const TZL9&) const = default;
};

} // namespace vesk
