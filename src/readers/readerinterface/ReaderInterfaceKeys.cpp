/*
 * Writes and reads a unit-list section through key visitors. One template walk over the integer
 * keys runs with an IniKeyWriter to store the record and with an IniKeyReader to load it, so both
 * directions share key names, order and file defaults. Usporadani is handled by hand between the
 * leading and trailing walks: it is written as hex text or left empty, and read back with
 * orderingKnown taken from whether text is there. Reading ends by marking the bit rate unknown and
 * copying the password, name and code table from the unit record.
 */
#include "readers/readerinterface/ReaderInterfaceKeys.h"

#include "base/IniFile.h"
#include "unitlist/IniKeys.h"
#include "unitlist/SeznamZarizeni.h"

#include <cstring>

namespace vesk {

namespace {
const QString kOrderingKey = QStringLiteral("Usporadani");

// The integer keys with their file defaults; Usporadani goes between CasLED and Config.
template <class V, class R> void visitLeadingKeys(V& v, R& r) {
    // R is deduced as a const record when writing and as a mutable one when reading, so this
    // single list serves both. Each call gives the key, the member and the value a missing key
    // reads as.
    v.integer(QStringLiteral("TargetID"), r.TargetID, 7);
    v.integer(QStringLiteral("TypCtecky"), r.TypCtecky, 1);
    v.integer(QStringLiteral("AutoOpen"), r.AutoOpenTime, 0);
    v.integer(QStringLiteral("CasRele"), r.CasRele, 30);
    v.integer(QStringLiteral("sndAutoOpen"), r.sndAutoOpen, 17);
    v.integer(QStringLiteral("sndOpen"), r.sndOpen, 21);
    v.integer(QStringLiteral("sndDenied"), r.sndDenied, 22);
    v.integer(QStringLiteral("DefaultLED"), r.DefaultLED, 4);
    v.integer(QStringLiteral("PConfig"), r.PConfig, 0);
    v.integer(QStringLiteral("CasLimitCtecky"), r.CasLimitCtecky, 5);
    v.integer(QStringLiteral("WiegandNextBit"), r.WiegandNextBit, 30);
    v.integer(QStringLiteral("Nahrada"), r.Nahrada, 0);
    v.integer(QStringLiteral("ZmenaDelky"), r.ZmenaDelky, 0);
    v.integer(QStringLiteral("Sifrovani"), r.Sifrovani, 0);
    v.integer(QStringLiteral("PristupZamku"), r.PristupZamku, 0);
    v.integer(QStringLiteral("ZpravaZJednotky"), r.ZpravaZJednotky, 136);
    v.integer(QStringLiteral("DelkaKlavesnice"), r.DelkaKlavesnice, 0);
    v.integer(QStringLiteral("CasKlavesnice"), r.CasKlavesnice, 30);
    v.integer(QStringLiteral("CasLED"), r.CasLED, 30);
}

// Kept apart from the leading keys so that Usporadani lands between CasLED and Config in the file.
template <class V, class R> void visitTrailingKeys(V& v, R& r) {
    v.integer(QStringLiteral("Config"), r.Config, 0);
    v.integer(QStringLiteral("InputConfig"), r.InputConfig, 3);
}
} // namespace

void WriteInterfaceKeys(const TRozhraniCtecky& record, IniFile& ini, const QString& section) {
    IniKeyWriter w(ini, section);
    visitLeadingKeys(w, record);
    std::array<uint8_t, kOrderingBytes> ordering{};
    std::memcpy(ordering.data(), record.Usporadani.data(), ordering.size());
    // An unknown order is written as an empty string, never as zero digits, so that reading can
    // tell it was never taken from the unit.
    ini.writeString(section, kOrderingKey, record.orderingKnown ? hexText(ordering) : QString());
    visitTrailingKeys(w, record);
}

void ReadInterfaceKeys(const TSeznamZarizeni& unit, TRozhraniCtecky& record, const IniFile& ini,
                       const QString& section) {
    IniKeyReader r(ini, section);
    visitLeadingKeys(r, record);
    const QString ordering = ini.readString(section, kOrderingKey);
    record.orderingKnown = !ordering.isEmpty();
    if (record.orderingKnown) {
        std::array<uint8_t, kOrderingBytes> bytes{};
        // Parsing goes into a zeroed unsigned buffer whose bytes are then copied over Usporadani,
        // mirroring the write above.
        parseHexText(ordering, QString(), bytes);
        std::memcpy(record.Usporadani.data(), bytes.data(), bytes.size());
    }
    visitTrailingKeys(r, record);
    // The bit rate has no key, so the loaded value is flagged for the write path to take from the
    // unit.
    record.bitrateKnown = false;
    record.Heslo = unit.password;
    record.Popis = unit.name;
    record.CodeTable = unit.codeTable;
}

} // namespace vesk
