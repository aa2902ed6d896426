// Memory images as units return them: the RT37 reader's EEPROM bytes decoded, encoded and decoded
// again (the image must come back as it was read, the record as it was decoded), and the page a
// version 2 controller's code table is written in, built around the bytes the unit returned.
#include "controllers/ControllerCodeTable.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    rt37RoundTrip(input);
    if (size >= kRt37ImageSize)
        rt37RoundTrip(input.first(kRt37ImageSize));
    codeTablePage(input, false);
    codeTablePage(input, true);
    return 0;
}
