// Memory images as units return them: the RT37 reader's EEPROM bytes decoded, encoded and decoded
// again (the image must come back as it was read, the record as it was decoded), a version 1
// controller's card records and settings block (decoded, encoded, decoded to the same record), its
// last-presented-medium answers, and the page a version 2 controller's code table is written in,
// built around the bytes the unit returned, and the PN512 reader's FLASH image (decoded, encoded,
// decoded to the same record) with its key bytes shown and taken back by the key memo unchanged.
#include "controllers/ControllerCodeTable.h"
#include "controllers/ardel1/ArdelV1Cards.h"
#include "controllers/ardel1/ArdelV1LastMedium.h"
#include "controllers/ardel1/ArdelV1Settings.h"
#include "readers/pn512/Pn512Codec.h"
#include "readers/pn512/Pn512Text.h"
#include "units/rt37/Rt37Codec.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace vesk;

void require(bool ok) {
    if (!ok)
        std::abort();
}

void rt37RoundTrip(std::span<const uint8_t> image) {
    const TCteckaRT37 defaults;
    TCteckaRT37 first;
    const bool decoded = DecodeRt37Image(image, first);
    require(decoded == (image.size() == kRt37ImageSize));
    if (!decoded) {
        require(first == defaults);
        return;
    }
    const Rt37Image written = EncodeRt37Image(image[0], first);
    require(std::equal(written.begin(), written.end(), image.begin(), image.end()));
    TCteckaRT37 second;
    require(DecodeRt37Image(written, second) && second == first);
}

void v1CardRoundTrip(std::span<const uint8_t, kV1CardRecordBytes> record) {
    const TKarta first = DecodeV1Card(record);
    const V1CardRecord written = EncodeV1Card(first);
    require(DecodeV1Card(written) == first);
}

void v1SettingsRoundTrip(std::span<const uint8_t> input) {
    V1SettingsBlock block{};
    std::copy_n(input.begin(), std::min(input.size(), block.size()), block.begin());
    TKonfigurace first;
    DecodeV1SettingsNumbers(block, first);
    TKonfigurace second;
    DecodeV1SettingsNumbers(EncodeV1Settings(first), second);
    require(second == first);
    (void)V1PasswordFromBusBlock(block);
    (void)V1PasswordFromUsbBlock(block);
    (void)V1DescriptionFromBlock(block);
}

void lastMedium(std::span<const uint8_t> input) {
    CodeTable table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(7 * i + 3);
    const LoginKey key{};
    (void)DecodeV1LastMedium(input, table, key);
    (void)DecodeConfiguratorIButton(input);
    (void)DecodeRfidReaderText(
        QByteArray(reinterpret_cast<const char*>(input.data()), qsizetype(input.size())));
}

void codeTablePage(std::span<const uint8_t> preserved, bool directLink) {
    CodeTable table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i);
    const V2CodeTablePagePlan plan = PlanV2CodeTableWrite(directLink);
    const std::vector<uint8_t> page = BuildV2CodeTablePage(table, preserved, directLink);
    require(page.size() == size_t(plan.writeLength));
    require(std::equal(table.begin(), table.end(), page.begin()));
    const size_t kept = std::min(preserved.size(), size_t(plan.preserveLength));
    require(std::equal(preserved.begin(), preserved.begin() + std::ptrdiff_t(kept), page.begin() + 256));
    require(std::all_of(page.begin() + std::ptrdiff_t(256 + kept), page.end(),
                        [](uint8_t b) { return b == 255; }));
}

void pn512RoundTrip(std::span<const uint8_t> input) {
    Pn512Flash image{};
    std::copy_n(input.begin(), std::min(input.size(), image.size()), image.begin());
    TCteckaPN512 first;
    require(DecodePN512Image(first, image));
    TCteckaPN512 second;
    require(DecodePN512Image(second, EncodePN512Image(first, image[kPn512IdOffset])) && second == first);
    // Whatever the key holds, the memo's text form gives back every byte.
    for (const Pn512Key& key : {first.CardKey, first.O_PevnaCast}) {
        const KeyMemoText shown = KeyBytesToMemo(key);
        Pn512Key back{};
        require(KeyBytesFromMemo(shown.text, shown.isHex, back) == KeyMemoError::None && back == key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    rt37RoundTrip(input);
    if (size >= kRt37ImageSize)
        rt37RoundTrip(input.first(kRt37ImageSize));
    for (size_t at = 0; at + kV1CardRecordBytes <= size; at += kV1CardRecordBytes)
        v1CardRoundTrip(input.subspan(at).first<kV1CardRecordBytes>());
    v1SettingsRoundTrip(input);
    lastMedium(input);
    codeTablePage(input, false);
    codeTablePage(input, true);
    pn512RoundTrip(input);
    return 0;
}
