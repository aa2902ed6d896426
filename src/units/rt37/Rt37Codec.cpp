#include "units/rt37/Rt37Codec.h"

namespace vesk {

namespace {
template <class R> auto fields(R& r) {
    return std::array{&r.TargetID, &r.CasZakmitu,  &r.Config1, &r.AutoOpen,
                      &r.CasRele,  &r.sndAutoOpen, &r.sndOpen, &r.DefaultLED};
}
} // namespace

bool DecodeRt37Image(std::span<const uint8_t> image, TCteckaRT37& record) {
    if (image.size() != kRt37ImageSize)
        return false;
    const auto f = fields(record);
    for (size_t i = 0; i < f.size(); ++i)
        *f[i] = image[i + 1];
    return true;
}

Rt37Image EncodeRt37Image(int unitId, const TCteckaRT37& record) {
    Rt37Image image{};
    image[0] = static_cast<uint8_t>(unitId);
    const auto f = fields(record);
    for (size_t i = 0; i < f.size(); ++i)
        image[i + 1] = static_cast<uint8_t>(*f[i]);
    return image;
}

} // namespace vesk
