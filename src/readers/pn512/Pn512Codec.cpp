/*
 * Converts a TCteckaPN512 record to and from its 480-byte FLASH image. The offset constants fix
 * where each field sits. The three field-list helpers give the runs of one-byte fields in image
 * order, so decoding and encoding walk the same lists and stay mirror images. Decoding refuses any
 * image of another size before it reads anything, and it marks the unit-only values as known.
 * Encoding starts from a zeroed image and writes the bus ID supplied by the caller.
 */
#include "readers/pn512/Pn512Codec.h"

#include "base/TextBytes.h"

#include <algorithm>

namespace vesk {

namespace {
// Image offsets.
constexpr size_t kOznamovat = 0x101;    // .. 0x103: Oznamovat, TypOznameni, ZpravaZJednotky
constexpr size_t kCasRele = 0x104;      // 2 bytes
constexpr size_t kPristupZamku = 0x106; // .. 0x110: one byte each (byteFieldsAfterRelay)
// Usporadani takes 8 bytes (0x111..0x118) and Konfigurace takes 4 (to 0x11C). Each message takes
// 16 bytes: 0x11D + 16 = 0x12D, and 0x12D + 16 = 0x13D.
constexpr size_t kUsporadani = 0x111;
constexpr size_t kKonfigurace = 0x119;
constexpr size_t kZpravaOtevreni = 0x11D;
constexpr size_t kZpravaZavreni = 0x12D;
constexpr size_t kCardAddress = 0x13D;
constexpr size_t kDesfireAppID = 0x13E;  // 3 bytes, most significant first
constexpr size_t kDesfireFileNo = 0x141; // .. 0x145: one byte each (byteFieldsAfterApp)
// CardKey and O_PevnaCast take 24 bytes each (0x146 + 24 = 0x15E, 0x15E + 24 = 0x176), and
// O_Povoleni takes 16 bytes, ending at 0x185.
constexpr size_t kCardKey = 0x146;
constexpr size_t kPevnaCast = 0x15E;
constexpr size_t kPovoleni = 0x176;
constexpr size_t kCislo = 0x186; // 2 bytes
// Heslo runs 0x188..0x197 and Popis runs 0x198..0x1B7. The 8 opener pairs fill 0x1B8..0x1C7.
constexpr size_t kHeslo = 0x188;
constexpr size_t kHesloBytes = 16;
constexpr size_t kPopis = 0x198;
constexpr size_t kPopisBytes = 32;
constexpr size_t kOtevirani = 0x1B8; // 8 pairs: device ID, command item
constexpr size_t kOpenByteID = 0x1C8;
constexpr size_t kOpenByteValue = 0x1C9;
// ZmenaLED takes 0x1CA..0x1CC and AutoOpen is the last byte used, which leaves 0x1CE..0x1DF up to
// 480 = 0x1E0.
constexpr size_t kZmenaLED = 0x1CA;
constexpr size_t kAutoOpen = 0x1CD;

// These are templates so that one list serves both the const record being encoded and the record
// being decoded. The order of the pointers is their order in the image: 11 relay fields fill
// 0x106..0x110, and 5 app fields fill 0x141..0x145.
template <class R> auto headFields(R& r) {
    return std::array{&r.Oznamovat, &r.TypOznameni, &r.ZpravaZJednotky};
}
template <class R> auto byteFieldsAfterRelay(R& r) {
    return std::array{&r.PristupZamku, &r.Hlasitost, &r.AutoBeep,          &r.ZmenaDelky,
                      &r.Nahrada,      &r.Sifrovani, &r.SifrovaneOtevreni, &r.DefaultLED,
                      &r.sndAutoOpen,  &r.sndOpen,   &r.sndDenied};
}
template <class R> auto byteFieldsAfterApp(R& r) {
    return std::array{&r.DesfireFileNo, &r.AuthenticationScheme, &r.AuthenticationKey, &r.KeyNo, &r.DelkaDat};
}

// There is no bounds check here; the caller must give an image with at least at + N bytes, which
// the size check in DecodePN512Image ensures.
template <size_t N> void copyOut(std::span<const uint8_t> image, size_t at, std::array<uint8_t, N>& to) {
    std::copy_n(image.begin() + static_cast<ptrdiff_t>(at), N, to.begin());
}
template <size_t N> void copyIn(const std::array<uint8_t, N>& from, std::span<uint8_t> image, size_t at) {
    std::copy(from.begin(), from.end(), image.begin() + static_cast<ptrdiff_t>(at));
}
} // namespace

Pn512Key Pn512DefaultFixedPart() {
    Pn512Key key{};
    const char text[] = "Vodarenska";
    // Dropping the last array element leaves out the literal's terminating zero; the rest of the
    // key stays zero.
    std::copy(std::begin(text), std::end(text) - 1, key.begin());
    return key;
}

Pn512Permissions Pn512AllRowsAllowed() {
    Pn512Permissions bits{};
    // 120 rows / 8 = 15 bytes of 0xFF; byte 15 stays zero.
    std::fill_n(bits.begin(), kPn512PermissionRows / 8, uint8_t{0xFF});
    return bits;
}

bool DecodePN512Image(TCteckaPN512& record, std::span<const uint8_t> image) {
    if (image.size() != kPn512FlashSize)
        return false;
    TCteckaPN512& r = record;
    std::copy_n(image.begin(), r.CodeTable.size(), r.CodeTable.begin());
    const auto head = headFields(r);
    for (size_t i = 0; i < head.size(); ++i)
        *head[i] = image[kOznamovat + i];
    // Little-endian: bytes 0x2C, 0x01 give 44 + 256 = 300, which is 30.0 s in tenths.
    r.CasRele = image[kCasRele] | image[kCasRele + 1] << 8;
    const auto bytes = byteFieldsAfterRelay(r);
    for (size_t i = 0; i < bytes.size(); ++i)
        *bytes[i] = image[kPristupZamku + i];
    for (size_t i = 0; i < r.Usporadani.size(); ++i)
        r.Usporadani[i] = static_cast<int8_t>(image[kUsporadani + i]);
    copyOut(image, kKonfigurace, r.Konfigurace);
    copyOut(image, kZpravaOtevreni, r.ZpravaOtevreni);
    copyOut(image, kZpravaZavreni, r.ZpravaZavreni);
    r.CardAddress = image[kCardAddress];
    // Big-endian across three bytes: 00 00 01 gives 1, and 01 00 00 gives 65536.
    r.DesfireAppID = image[kDesfireAppID] << 16 | image[kDesfireAppID + 1] << 8 | image[kDesfireAppID + 2];
    const auto app = byteFieldsAfterApp(r);
    for (size_t i = 0; i < app.size(); ++i)
        *app[i] = image[kDesfireFileNo + i];
    copyOut(image, kCardKey, r.CardKey);
    copyOut(image, kPevnaCast, r.O_PevnaCast);
    copyOut(image, kPovoleni, r.O_Povoleni);
    r.O_Cislo = image[kCislo] | image[kCislo + 1] << 8;
    r.Heslo = TextFromBytes(image.subspan(kHeslo, kHesloBytes));
    r.Popis = TextFromBytes(image.subspan(kPopis, kPopisBytes));
    for (size_t k = 0; k < kPn512Openers; ++k) {
        r.OteviraniZarizeni[k] = image[kOtevirani + 2 * k];
        r.OteviraniPrikazy[k] = image[kOtevirani + 2 * k + 1];
    }
    r.OpenByteID = image[kOpenByteID];
    r.OpenByteValue = image[kOpenByteValue];
    copyOut(image, kZmenaLED, r.ZmenaLED);
    r.AutoOpen = image[kAutoOpen];
    // An image carries the LED order, the automatic opening and permission byte 15, which the
    // unit-list file lacks, so the record now knows them.
    r.zmenaLedKnown = r.autoOpenKnown = r.povoleniTailKnown = true;
    return true;
}

Pn512Flash EncodePN512Image(const TCteckaPN512& r, int unitId) {
    // Value-initialisation zeroes the whole array, so the free tail and any byte not written below
    // stay zero.
    Pn512Flash image{};
    const std::span<uint8_t> out(image);
    std::copy(r.CodeTable.begin(), r.CodeTable.end(), image.begin());
    image[kPn512IdOffset] = static_cast<uint8_t>(unitId);
    const auto head = headFields(r);
    for (size_t i = 0; i < head.size(); ++i)
        image[kOznamovat + i] = static_cast<uint8_t>(*head[i]);
    // Low byte first; any bits of CasRele above 16 are cut off.
    image[kCasRele] = static_cast<uint8_t>(r.CasRele);
    image[kCasRele + 1] = static_cast<uint8_t>(r.CasRele >> 8);
    const auto bytes = byteFieldsAfterRelay(r);
    for (size_t i = 0; i < bytes.size(); ++i)
        image[kPristupZamku + i] = static_cast<uint8_t>(*bytes[i]);
    for (size_t i = 0; i < r.Usporadani.size(); ++i)
        image[kUsporadani + i] = static_cast<uint8_t>(r.Usporadani[i]);
    copyIn(r.Konfigurace, out, kKonfigurace);
    copyIn(r.ZpravaOtevreni, out, kZpravaOtevreni);
    copyIn(r.ZpravaZavreni, out, kZpravaZavreni);
    image[kCardAddress] = static_cast<uint8_t>(r.CardAddress);
    // Most significant byte first, for example 0x010203 is written as 01 02 03.
    image[kDesfireAppID] = static_cast<uint8_t>(r.DesfireAppID >> 16);
    image[kDesfireAppID + 1] = static_cast<uint8_t>(r.DesfireAppID >> 8);
    image[kDesfireAppID + 2] = static_cast<uint8_t>(r.DesfireAppID);
    const auto app = byteFieldsAfterApp(r);
    for (size_t i = 0; i < app.size(); ++i)
        image[kDesfireFileNo + i] = static_cast<uint8_t>(*app[i]);
    copyIn(r.CardKey, out, kCardKey);
    copyIn(r.O_PevnaCast, out, kPevnaCast);
    copyIn(r.O_Povoleni, out, kPovoleni);
    image[kCislo] = static_cast<uint8_t>(r.O_Cislo);
    image[kCislo + 1] = static_cast<uint8_t>(r.O_Cislo >> 8);
    TextToBytes(r.Heslo, out.subspan(kHeslo, kHesloBytes));
    TextToBytes(r.Popis, out.subspan(kPopis, kPopisBytes));
    for (size_t k = 0; k < kPn512Openers; ++k) {
        // The pairs interleave: device k goes at 0x1B8 + 2k and its command right after it.
        image[kOtevirani + 2 * k] = r.OteviraniZarizeni[k];
        image[kOtevirani + 2 * k + 1] = r.OteviraniPrikazy[k];
    }
    image[kOpenByteID] = static_cast<uint8_t>(r.OpenByteID);
    image[kOpenByteValue] = static_cast<uint8_t>(r.OpenByteValue);
    copyIn(r.ZmenaLED, out, kZmenaLED);
    image[kAutoOpen] = static_cast<uint8_t>(r.AutoOpen);
    return image;
}

} // namespace vesk
