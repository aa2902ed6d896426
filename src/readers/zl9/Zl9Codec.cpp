/*
 * Converts between a ZL9 unit's EEPROM and FLASH images and its TZL9 record. Two tables map
 * offsets to record members: kBytes for one-byte values and kWords for two-byte little-endian
 * values. The fixed offsets after them hold the byte arrays and the 16-byte texts. DecodeZl9Image
 * and EncodeZl9Image walk the same tables, so changing an offset in one place changes both
 * directions.
 */
#include "readers/zl9/Zl9Codec.h"

#include "base/TextBytes.h"

#include <algorithm>

namespace vesk {

namespace {
using R = TZL9;

// ByteAt and WordAt have the same shape and differ only in the width the loops give them.
struct ByteAt {
    size_t offset;
    int32_t R::*member;
};
struct WordAt {
    size_t offset;
    int32_t R::*member;
};

// Offset 0 is missing here because EncodeZl9Image writes the unit ID there and decoding never
// reads it back.
constexpr ByteAt kBytes[] = {
    {1, &R::Oznamovat},       {6, &R::CasZakmitu},      {7, &R::NegaceVstupu},   {8, &R::Sifrovani},
    {9, &R::PristupZamku},    {10, &R::ReleCode},       {11, &R::ReleCodeOK},    {12, &R::ReleTelefon},
    {13, &R::ReleCall},       {14, &R::PrideleniKodu},  {15, &R::Group},         {18, &R::PocetOpakovani},
    {19, &R::DobaOpakovani},  {22, &R::ReleAlarm},      {23, &R::ReleAlarmDis},  {24, &R::PocetAlarmu},
    {25, &R::IDRusiAlarm},    {26, &R::AktivaceAlarmu}, {27, &R::AlarmInputs},   {28, &R::EnterInputs},
    {29, &R::Sirena},         {30, &R::Z1Inputs1},      {31, &R::Z1Inputs0},     {32, &R::Z2Inputs1},
    {33, &R::Z2Inputs0},      {34, &R::AkceByteID},     {35, &R::AkceByteValue}, {36, &R::Akce1Komu},
    {37, &R::Akce2Komu},      {38, &R::ReleOpen},       {39, &R::HavarieDevice}, {44, &R::ParamCasovace1},
    {45, &R::ParamCasovace2}, {46, &R::Akce1},          {47, &R::Akce2},         {48, &R::Akce1OFF},
    {49, &R::Akce2OFF},       {50, &R::AkceHavarie1},   {51, &R::AkceHavarie0},  {52, &R::ZapomenoutSirenu},
    {56, &R::DidId1},         {57, &R::DidId2},         {58, &R::DidId3},        {59, &R::DidId4},
    {60, &R::DidRele1},       {61, &R::DidRele2},       {62, &R::DidRele3},      {63, &R::DidRele4},
};

// Low byte first; for example, CasRele1 = 300 is written as 44 at offset 2 and 1 at offset 3, and
// decoding gives 44 | (1 << 8) = 300.
constexpr WordAt kWords[] = {
    {2, &R::CasRele1},  {4, &R::CasRele2},  {16, &R::CasZmeny}, {20, &R::Config},   {40, &R::Casovac1},
    {42, &R::Casovac2}, {64, &R::DidVirt1}, {66, &R::DidVirt2}, {68, &R::DidVirt3}, {70, &R::DidVirt4},
};

// Each array fills the gap up to the next offset: eight caller IDs, six code digits padded to
// eight, and two messages of sixteen bytes.
constexpr size_t kCallerIds = 72;
constexpr size_t kCode = 80;
constexpr size_t kZprava1 = 88;
constexpr size_t kZprava2 = 104;
constexpr size_t kHeslo = 120;
constexpr size_t kPopis = 136;
constexpr size_t kTextAlarmu = 152;

template <size_t N> void copyOut(std::span<const uint8_t> image, size_t at, std::array<uint8_t, N>& out) {
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(at), N, out.begin());
}
template <size_t N> void copyIn(const std::array<uint8_t, N>& in, std::span<uint8_t> image, size_t at) {
    std::copy(in.begin(), in.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}
} // namespace

// The only refusal is an EEPROM image that is too short; in that case record is left untouched.
bool DecodeZl9Image(std::span<const uint8_t> eeprom, std::span<const uint8_t> flash, TZL9& record) {
    if (eeprom.size() < kZl9EepromSize)
        return false;
    // Decoding works on a copy, so record changes only at the final move.
    TZL9 r = record;
    for (const ByteAt& b : kBytes)
        r.*b.member = eeprom[b.offset];
    for (const WordAt& w : kWords)
        r.*w.member = eeprom[w.offset] | (eeprom[w.offset + 1] << 8);
    copyOut(eeprom, kCallerIds, r.PovolenaIDCall);
    copyOut(eeprom, kCode, r.Code);
    copyOut(eeprom, kZprava1, r.Zprava1);
    copyOut(eeprom, kZprava2, r.Zprava2);
    r.Heslo = TextFromBytes(eeprom.subspan(kHeslo, kZl9TextBytes));
    r.Popis = TextFromBytes(eeprom.subspan(kPopis, kZl9TextBytes));
    r.TextAlarmu = TextFromBytes(eeprom.subspan(kTextAlarmu, kZl9TextBytes));
    // A FLASH image of any other size keeps the code table the record already had.
    if (flash.size() == kZl9FlashSize)
        std::copy(flash.begin(), flash.end(), r.CodeTable.begin());
    record = std::move(r);
    return true;
}

std::vector<uint8_t> EncodeZl9Image(int unitId, const TZL9& r, bool enciphered) {
    std::vector<uint8_t> image(enciphered ? kZl9EncipheredEepromSize : kZl9EepromSize, 0);
    // At the enciphered size, the bytes past the plain image are set to 0xFF; at the plain size,
    // this range is empty.
    std::fill(image.begin() + kZl9EepromSize, image.end(), 0xFF);
    const std::span<uint8_t> out(image);
    out[0] = static_cast<uint8_t>(unitId);
    for (const ByteAt& b : kBytes)
        out[b.offset] = static_cast<uint8_t>(r.*b.member);
    for (const WordAt& w : kWords) {
        out[w.offset] = static_cast<uint8_t>(r.*w.member);
        out[w.offset + 1] = static_cast<uint8_t>(r.*w.member >> 8);
    }
    copyIn(r.PovolenaIDCall, out, kCallerIds);
    copyIn(r.Code, out, kCode);
    copyIn(r.Zprava1, out, kZprava1);
    copyIn(r.Zprava2, out, kZprava2);
    TextToBytes(r.Heslo, out.subspan(kHeslo, kZl9TextBytes));
    TextToBytes(r.Popis, out.subspan(kPopis, kZl9TextBytes));
    TextToBytes(r.TextAlarmu, out.subspan(kTextAlarmu, kZl9TextBytes));
    return image;
}

} // namespace vesk
