#include "units/rt37/Rt37Codec.h"

#include "units/rt37/Rt37Fields.h"

namespace vesk {

// The image holds the table's fields in table order, one byte each after the unit ID.

bool DecodeRt37Image(std::span<const uint8_t> image, TCteckaRT37& record) {
    const auto& fields = Rt37Fields().fields();
    if (image.size() != kRt37ImageSize || fields.size() + 1 != kRt37ImageSize)
        return false;
    for (size_t i = 0; i < fields.size(); ++i)
        record.*fields[i].member = image[i + 1];
    return true;
}

Rt37Image EncodeRt37Image(int unitId, const TCteckaRT37& record) {
    Rt37Image image{};
    image[0] = static_cast<uint8_t>(unitId);
    const auto& fields = Rt37Fields().fields();
    for (size_t i = 0; i < fields.size() && i + 1 < image.size(); ++i)
        image[i + 1] = static_cast<uint8_t>(record.*fields[i].member);
    return image;
}

} // namespace vesk
