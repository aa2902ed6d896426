/*
 * Maps bus unit type codes to a display name and to the identifier used in "DType=" texts, through
 * a 63-entry table indexed directly by the code, and tells which codes the tool edits. Lookups for
 * codes outside 0..62 return the low 16 bits of the code as four uppercase hex digits. The array
 * position is the code itself, so an inserted or removed entry would shift every later code; the
 * size 63 is fixed in the type, so a table with too many entries does not compile.
 */
#include "link/UnitTypes.h"

#include <array>

namespace vesk {

namespace {
// Both strings are UTF-8 literals and are converted with QString::fromUtf8 on each lookup.
struct TypeName {
    const char* display;
    const char* identifier;
};

// Bus unit type codes 0..62. This tool edits eight of them; the others are listed by name only.
constexpr std::array<TypeName, 63> kTypes = {{
    {"Neznámý", "0"},                            // 0
    {"Spínač 1x", "dtSpinac1"},                  // 1
    {"Spínač 2x", "dtSpinac2"},                  // 2
    {"Spínač 4x", "dtSpinac4"},                  // 3
    {"Reléový modul 4x", "dtRele4"},             // 4
    {"Reléový modul 8x", "dtRele8"},             // 5
    {"Stmívač", "dtStmivac"},                    // 6
    {"Stmívač LED", "dtStmivacLED"},             // 7
    {"Vstupní modul 8x", "dtVstupy8"},           // 8
    {"Výstupní modul 8x", "dtVystupy8"},         // 9
    {"Čidlo teploty", "dtTeplota"},              // 10
    {"Čidlo vlhkosti", "dtVlhkost"},             // 11
    {"Čidlo pohybu", "dtPohyb"},                 // 12
    {"Čidlo osvětlení", "dtOsvetleni"},          // 13
    {"Tlačítkový panel", "dtTlacitka"},          // 14
    {"Dotykový panel", "dtDotykovyPanel"},       // 15
    {"Zvonkové tablo", "dtTablo"},               // 16
    {"Domácí telefon", "dtTelefon"},             // 17
    {"Audio modul", "dtAudio"},                  // 18
    {"Video modul", "dtVideo"},                  // 19
    {"Kamerový modul", "dtKamera"},              // 20
    {"Řízení žaluzií", "dtZaluzie"},             // 21
    {"Řízení vrat", "dtVrata"},                  // 22
    {"Termostat", "dtTermostat"},                // 23
    {"Hlavice topení", "dtHlavice"},             // 24
    {"Elektroměr", "dtElektromer"},              // 25
    {"Vodoměr", "dtVodomer"},                    // 26
    {"Plynoměr", "dtPlynomer"},                  // 27
    {"Zdroj sběrnice", "dtZdroj"},               // 28
    {"Opakovač sběrnice", "dtOpakovac"},         // 29
    {"Převodník RS485", "dtRS485"},              // 30
    {"Převodník Ethernet", "dtEthernet"},        // 31
    {"GSM modul", "dtGSM"},                      // 32
    {"Displej", "dtDisplej"},                    // 33
    {"Klávesnice", "dtKlavesnice"},              // 34
    {"Siréna", "dtSirena"},                      // 35
    {"Detektor kouře", "dtKour"},                // 36
    {"Detektor zaplavení", "dtZaplaveni"},       // 37
    {"Magnetický kontakt", "dtKontakt"},         // 38
    {"Přístupový systém", "dtArdel"},            // 39
    {"Zámek", "dtZamek"},                        // 40
    {"Elektrický zámek", "dtElZamek"},           // 41
    {"Turniket", "dtTurniket"},                  // 42
    {"Závora", "dtZavora"},                      // 43
    {"Časový spínač", "dtCasovac"},              // 44
    {"Hodiny", "dtHodiny"},                      // 45
    {"Logický modul", "dtLogika"},               // 46
    {"Čtečka RT37", "dtCteckaRT37"},             // 47
    {"Analogový vstup", "dtAnalogVstup"},        // 48
    {"Analogový výstup", "dtAnalogVystup"},      // 49
    {"Přístupový systém v.2", "dtArdel2015"},    // 50
    {"Čtečka čárových kódů", "dtCarovyKod"},     // 51
    {"Čtečka magnetických karet", "dtMagKarta"}, // 52
    {"Ovladač výtahu", "dtVytah"},               // 53
    {"Rozhraní DALI", "dtDALI"},                 // 54
    {"Rozhraní čtečky", "dtRozhraniCtecky"},     // 55
    {"Rozhraní DMX", "dtDMX"},                   // 56
    {"Čtečka PN512", "dtCteckaPN512"},           // 57
    {"Čtečka Bluetooth", "dtCteckaBluetooth"},   // 58
    {"Meteostanice", "dtMeteo"},                 // 59
    {"Čtečka RFID", "dtCteckaRFID"},             // 60
    {"ZL9", "dtZL9"},                            // 61
    {"Servisní modul", "dtServis"},              // 62
}};
} // namespace

// Out-of-range codes are masked to 16 bits before formatting: 300 gives "012C" and -1 gives
// "FFFF".
QString UnitTypeName(int code) {
    if (code >= 0 && code < static_cast<int>(kTypes.size()))
        return QString::fromUtf8(kTypes[static_cast<size_t>(code)].display);
    return QStringLiteral("%1").arg(code & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// Same range test and hex fallback as UnitTypeName, but it returns the table's identifier column.
QString UnitTypeIdentifier(int code) {
    if (code >= 0 && code < static_cast<int>(kTypes.size()))
        return QString::fromUtf8(kTypes[static_cast<size_t>(code)].identifier);
    return QStringLiteral("%1").arg(code & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

// True for exactly the eight UnitTypeCode values; every other code, including those in the name
// table, is false.
bool IsHandledUnitType(int code) {
    switch (code) {
    case UnitArdelV1:
    case UnitArdel2015:
    case UnitReaderInterface:
    case UnitPN512:
    case UnitBluetoothReader:
    case UnitRfidReader:
    case UnitZL9:
    case UnitRT37:
        return true;
    default:
        return false;
    }
}

} // namespace vesk
