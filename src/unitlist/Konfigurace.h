#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace vesk {

// A door controller's configuration block as the program holds it, for both controller versions.
// Fields carry the names of their unit-list keys. Numbers are held as 32-bit values whatever the
// controller's own width (the memory-map codecs take the low bytes), so a value read from a file
// is saved back unchanged. A new record is all zero: DevID 0 marks a block never read or confirmed.
struct TKonfigurace {
    int32_t DevID = 0;
    int32_t CasZamku = 0; // tenths of a second
    int32_t CasPriblizeni = 0;
    int32_t PriblizeniOn = 0;
    int32_t PriblizeniOff = 0;
    int32_t CasPodsvetleni = 0;
    int32_t Config1 = 0;
    int32_t Config2 = 0;
    int32_t OznamID = 0;
    int32_t Nesmazatelnych = 0;
    int32_t AutoOpen = 0; // tenths of a second
    int32_t AutoOpenSound = 0;
    int32_t MasterModeTimeout = 0;

    // Version 2 only from here on.
    int32_t Pristup = 0; // remote-access level 0..3
    int32_t Hlasitost = 0;
    int32_t BadCardSound = 0;
    int32_t OpenSound = 0;
    int32_t TypCtecky1 = 0; // 1-based reader type
    int32_t TypCtecky2 = 0;
    int32_t ZvukZakazanehoCasu = 0;
    int32_t ClockAdj = 0; // signed clock correction; not kept in unit-list files
    int32_t DisconnectBluetooth = 0;
    int32_t CompareCount = 0;
    int32_t OpenConfig = 0;
    int32_t OpenFrom = 0; // minutes after midnight
    int32_t OpenTo = 0;
    int32_t OpenDays = 0; // bit 0 Monday .. bit 6 Sunday
    std::array<int8_t, 8> Usporadani1{};
    std::array<int8_t, 8> Usporadani2{};
    int32_t Maska = 0;
    int32_t MemSize = 0; // EEPROM type of the access-record memory
    std::array<uint8_t, 16> ZpravaOtevreni{};
    std::array<uint8_t, 16> ZpravaZavreni{};
    std::array<uint8_t, 8> Zarizeni{};   // target units of the opening commands
    std::array<uint8_t, 8> Prikaz{};     // command kinds of the opening commands
    std::array<uint8_t, 8> OTZarizeni{}; // source filters of the opening commands
    int32_t SifrovaneOtevreni = 0;
    int32_t OpenByteID = 0;
    int32_t OpenByteValue = 0;
    int32_t ZarizeniHavarie = 0;
    std::array<int32_t, 4> Skupina{};   // group markers
    std::array<int32_t, 4> SkupinaOd{}; // group start minutes
    std::array<int32_t, 4> SkupinaDo{}; // group end minutes
    int32_t InfoAccept = 0;
    int32_t InfoDeny = 0;

    // The block ends with the texts waiting to be written into the controller.
    QString KPopis;
    QString KHeslo;
    QString BTPin;

    bool operator==(const TKonfigurace&) const = default;
};

} // namespace vesk
