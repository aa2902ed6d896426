/*
 * Translates between the RFID settings record and the reader's EEPROM and FLASH byte images, at
 * the fixed offsets below. Decoding and encoding use the same two pointer-array helpers, so the
 * single-byte settings are taken and put back in one order. On decode each byte goes into its
 * int32_t field unchanged. On encode each field is cut to its low 8 bits, except Config, the only
 * two-byte number. EEPROM byte 0 is skipped both ways, and bytes 22..23 are never written, so they
 * stay zero in a fresh image.
 */
#include "readers/rfid/RfidCodec.h"

#include "base/TextBytes.h"

#include <algorithm>

namespace vesk {

namespace {
// Config spans E[5] and E[6]; the default 68 is stored as 0x44, 0x00.
constexpr size_t kFlags = 5; // two bytes, low first
constexpr size_t kUsporadani = 24;
constexpr size_t kZpravaOtevreni = 32;
constexpr size_t kZpravaZavreni = 48;
constexpr size_t kOtevirani = 64; // eight pairs: device ID, command
constexpr size_t kHeslo = 80;
constexpr size_t kPopis = 96;
constexpr size_t kTextBytes = 16;
constexpr size_t kZmenaLED = 112;

// The single-byte settings before the flags word (E[1..4]) and after it (E[7..21]).
template <class R> auto fieldsBeforeFlags(R& r) {
    return std::array{&r.Oznamovat, &r.ZpravaZJednotky, &r.CasRele, &r.AutoOpen};
}
template <class R> auto fieldsAfterFlags(R& r) {
    return std::array{&r.DefaultLED,    &r.Sifrovani,  &r.PristupZamku,  &r.ZmenaDelky,    &r.Nahrada,
                      &r.sndAutoOpen,   &r.sndOpen,    &r.sndDenied,     &r.PeriodaCtecky, &r.ZapomenutiKarty,
                      &r.SifrovaneOtev, &r.OpenByteID, &r.OpenByteValue, &r.JasLED,        &r.HavarieDevice};
}
// Index 7 is the first byte after the flags word; the fifteen fields of fieldsAfterFlags then fill
// E[7..21].
constexpr size_t kAfterFlags = kFlags + 2;
} // namespace

bool DecodeRfidImage(std::span<const uint8_t> eeprom, std::span<const uint8_t> flash, TCteckaRFID& r) {
    if (eeprom.size() < kRfidEepromSize)
        return false;
    // Byte 0 is the unit's ID, so reading starts at 1 and the four fields take E[1..4].
    size_t at = 1;
    for (int32_t* f : fieldsBeforeFlags(r))
        *f = eeprom[at++];
    // Example: E[5] = 0x44 and E[6] = 0x01 give 0x0144, which is 324.
    r.Config = eeprom[kFlags] | eeprom[kFlags + 1] << 8;
    at = kAfterFlags;
    for (int32_t* f : fieldsAfterFlags(r))
        *f = eeprom[at++];
    // Each stored byte is read back as signed, so 0xFF comes back as -1.
    for (size_t i = 0; i < r.Usporadani.size(); ++i)
        r.Usporadani[i] = static_cast<int8_t>(eeprom[kUsporadani + i]);
    std::copy_n(eeprom.begin() + kZpravaOtevreni, kRfidMessageBytes, r.ZpravaOtevreni.begin());
    std::copy_n(eeprom.begin() + kZpravaZavreni, kRfidMessageBytes, r.ZpravaZavreni.begin());
    for (size_t i = 0; i < kRfidOpeners; ++i) {
        r.OteviraniZarizeni[i] = eeprom[kOtevirani + 2 * i];
        r.OteviraniPrikazy[i] = eeprom[kOtevirani + 2 * i + 1];
    }
    r.Heslo = TextFromBytes(eeprom.subspan(kHeslo, kTextBytes));
    r.Popis = TextFromBytes(eeprom.subspan(kPopis, kTextBytes));
    std::copy_n(eeprom.begin() + kZmenaLED, r.ZmenaLED.size(), r.ZmenaLED.begin());
    // A FLASH image shorter than 256 bytes leaves the record's code table as it was, and the call
    // still returns true.
    if (flash.size() >= kRfidFlashSize)
        std::copy_n(flash.begin(), r.CodeTable.size(), r.CodeTable.begin());
    return true;
}

RfidImages EncodeRfidImage(const TCteckaRFID& r) {
    RfidImages out;
    auto& e = out.eeprom;
    size_t at = 1;
    for (const int32_t* f : fieldsBeforeFlags(r))
        e[at++] = static_cast<uint8_t>(*f);
    e[kFlags] = static_cast<uint8_t>(r.Config);
    e[kFlags + 1] = static_cast<uint8_t>(r.Config >> 8);
    at = kAfterFlags;
    for (const int32_t* f : fieldsAfterFlags(r))
        e[at++] = static_cast<uint8_t>(*f);
    for (size_t i = 0; i < r.Usporadani.size(); ++i)
        e[kUsporadani + i] = static_cast<uint8_t>(r.Usporadani[i]);
    std::copy(r.ZpravaOtevreni.begin(), r.ZpravaOtevreni.end(), e.begin() + kZpravaOtevreni);
    std::copy(r.ZpravaZavreni.begin(), r.ZpravaZavreni.end(), e.begin() + kZpravaZavreni);
    for (size_t i = 0; i < kRfidOpeners; ++i) {
        e[kOtevirani + 2 * i] = r.OteviraniZarizeni[i];
        e[kOtevirani + 2 * i + 1] = r.OteviraniPrikazy[i];
    }
    TextToBytes(r.Heslo, std::span(e).subspan(kHeslo, kTextBytes));
    TextToBytes(r.Popis, std::span(e).subspan(kPopis, kTextBytes));
    std::copy(r.ZmenaLED.begin(), r.ZmenaLED.end(), e.begin() + kZmenaLED);
    std::copy(r.CodeTable.begin(), r.CodeTable.end(), out.flash.begin());
    return out;
}

} // namespace vesk
