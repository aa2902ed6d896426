// Intel HEX files as they come from disk: the loader must check everything before anything is
// used, and no block it hands to a bootloader may reach past the image.
#include "firmware/FirmwareBootloaders.h"
#include "firmware/IntelHex.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vesk;
    const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const FirmwareDevice& device : FirmwareDevices()) {
        FirmwareImage image;
        if (!LoadHex(text, device.layout, image).isEmpty())
            continue;
        if (image.image.size() != device.layout.imageSize || image.second.size() != device.layout.secondSize)
            std::abort();
        if (image.secondHasData() && image.secondHighestEnd > image.second.size())
            std::abort();
        const auto blocks = image.blocks(static_cast<uint32_t>(device.blockSize));
        if (!blocks)
            std::abort(); // a file that loads has data to write
        for (uint32_t b : {blocks->first, blocks->last})
            if (image.block(b, static_cast<uint32_t>(device.blockSize)).size() != size_t(device.blockSize))
                std::abort();
        // The bootloader's announcement is untrusted too: take it from the input's first bytes.
        const uint32_t low = size >= 4 ? data[0] << 8 | data[1] : 0;
        const uint32_t high = size >= 4 ? uint32_t(data[2]) << 24 | data[3] : 0xFFFFFFFF;
        if (const auto r = Ardel2015Blocks(image, low, high))
            if (image.block(r->last, 256).size() != 256 || r->first > r->last)
                std::abort();
    }
    return 0;
}
