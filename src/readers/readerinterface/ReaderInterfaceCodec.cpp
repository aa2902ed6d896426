/*
 * Converts a TRozhraniCtecky record to and from two fixed-size images. The EEPROM image holds byte
 * fields at fixed offsets, a 16-bit bitrate counted in hundreds, ordering bytes and two 16-byte
 * texts. The flash image is the record's code table copied whole. byteFields gives decoding and
 * encoding the same field order, so offsets 1..18 agree in both directions.
 */
#include "readers/readerinterface/ReaderInterfaceCodec.h"

#include "base/TextBytes.h"

#include <algorithm>

namespace vesk {

namespace {
// EEPROM layout.
constexpr size_t kFirstField = 1; // TargetID .. ZpravaZJednotky, one byte each
// Two bytes, low first, counting hundreds: 115200 gives 1152 = 0x480, stored as 0x80 then 0x04.
constexpr size_t kBitrate = 19;   // ÷ 100, little-endian
constexpr size_t kDelkaKlavesnice = 21;
constexpr size_t kCasKlavesnice = 22;
constexpr size_t kCasLED = 23;
constexpr size_t kOrdering = 32;
constexpr size_t kPassword = 64;
constexpr size_t kName = 80;
constexpr size_t kTextBytes = 16;
constexpr int32_t kBitrateUnit = 100;

// Fields 1..18 in image order.
template <class R> auto byteFields(R& r) {
    return std::array{&r.TargetID,    &r.TypCtecky,      &r.Config,         &r.AutoOpenTime, &r.CasRele,
                      &r.sndAutoOpen, &r.sndOpen,        &r.sndDenied,      &r.DefaultLED,   &r.InputConfig,
                      &r.PConfig,     &r.CasLimitCtecky, &r.WiegandNextBit, &r.Nahrada,      &r.ZmenaDelky,
                      &r.Sifrovani,   &r.PristupZamku,   &r.ZpravaZJednotky};
}
} // namespace

// Gives the bitrate as it survives the image: it is cut to whole hundreds and kept to 16 bits. For
// example, 115250 becomes 115200, and 7000000 becomes 70000 & 0xFFFF = 4464, which is 446400.
int32_t StoredBitrate(int32_t bitrate) {
    return (bitrate / kBitrateUnit & 0xFFFF) * kBitrateUnit;
}

bool DecodeInterfaceImages(TRozhraniCtecky& record, std::span<const uint8_t> eeprom,
                           std::span<const uint8_t> flash) {
    // On a size mismatch the record is left untouched.
    if (eeprom.size() != kInterfaceEepromSize || flash.size() != kInterfaceFlashSize)
        return false;
    TRozhraniCtecky& r = record;
    const auto fields = byteFields(r);
    for (size_t i = 0; i < fields.size(); ++i)
        *fields[i] = eeprom[kFirstField + i];
    r.Bitrate = (eeprom[kBitrate] + eeprom[kBitrate + 1] * 256) * kBitrateUnit;
    r.DelkaKlavesnice = eeprom[kDelkaKlavesnice];
    r.CasKlavesnice = eeprom[kCasKlavesnice];
    r.CasLED = eeprom[kCasLED];
    for (size_t i = 0; i < kOrderingBytes; ++i)
        r.Usporadani[i] = static_cast<int8_t>(eeprom[kOrdering + i]);
    r.Heslo = TextFromBytes(eeprom.subspan(kPassword, kTextBytes));
    r.Popis = TextFromBytes(eeprom.subspan(kName, kTextBytes));
    std::copy(flash.begin(), flash.end(), r.CodeTable.begin());
    // Both flags are set only after a successful decode.
    r.bitrateKnown = true;
    r.orderingKnown = true;
    return true;
}

InterfaceImages EncodeInterfaceImages(const TRozhraniCtecky& r) {
    InterfaceImages images;
    InterfaceEeprom& e = images.eeprom;
    const auto fields = byteFields(r);
    for (size_t i = 0; i < fields.size(); ++i)
        e[kFirstField + i] = static_cast<uint8_t>(*fields[i]);
    // Integer division cuts to whole hundreds, and the two stored bytes drop anything above 16
    // bits, matching StoredBitrate.
    const int32_t hundreds = r.Bitrate / kBitrateUnit;
    e[kBitrate] = static_cast<uint8_t>(hundreds);
    e[kBitrate + 1] = static_cast<uint8_t>(hundreds >> 8);
    e[kDelkaKlavesnice] = static_cast<uint8_t>(r.DelkaKlavesnice);
    e[kCasKlavesnice] = static_cast<uint8_t>(r.CasKlavesnice);
    e[kCasLED] = static_cast<uint8_t>(r.CasLED);
    for (size_t i = 0; i < kOrderingBytes; ++i)
        e[kOrdering + i] = static_cast<uint8_t>(r.Usporadani[i]);
    TextToBytes(r.Heslo, std::span(e).subspan(kPassword, kTextBytes));
    TextToBytes(r.Popis, std::span(e).subspan(kName, kTextBytes));
    std::copy(r.CodeTable.begin(), r.CodeTable.end(), images.flash.begin());
    return images;
}

} // namespace vesk
