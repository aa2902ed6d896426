// The three bootloader conversations of the firmware update, with the bootloader's greeting,
// name, memory information and acknowledgements taken from the input: nothing it answers may
// make the update read past a reply, send a block from outside the image, or hang.
#include "FuzzPeer.h"

#include "firmware/FirmwareBootloaders.h"
#include "link/Link.h"
#include "support/FirmwareTestHex.h"

#include <cstdlib>

namespace {

using namespace vesk;
using namespace vesk::test;

FirmwareImage loadImage(FirmwareTarget target, bool toTheEnd) {
    const FirmwareDevice& device = FirmwareDeviceFor(target);
    QByteArray hex = HexData(0x0000, Ramp(16)) + HexData(0x0140, Ramp(16, 0x40));
    if (toTheEnd) // data in the last block, which the image ends in the middle of for some devices
        hex += HexLinear(uint16_t((device.layout.dataLimit - 16) >> 16)) +
               HexData(uint16_t(device.layout.dataLimit - 16), Ramp(16, 0x80)) + HexLinear(0);
    if (device.layout.secondSize > 0)
        hex += HexLinear(uint16_t(device.layout.secondStart >> 16)) + HexData(0x0010, Ramp(4, 0xA0));
    hex += HexEnd();
    FirmwareImage image;
    if (!LoadHex(hex, device.layout, image).isEmpty())
        std::abort();
    return image;
}

struct Images {
    FirmwareImage v1[2] = {loadImage(FirmwareTarget::ArdelV1, false),
                           loadImage(FirmwareTarget::ArdelV1, true)};
    FirmwareImage v2015[2] = {loadImage(FirmwareTarget::Ardel2015, false),
                              loadImage(FirmwareTarget::Ardel2015, true)};
    FirmwareImage configurator[2] = {loadImage(FirmwareTarget::ConfiguratorV2, false),
                                     loadImage(FirmwareTarget::ConfiguratorV2, true)};
};

const Images& images() {
    static const Images all;
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t choice = data[1];
    VirtualClock clock;
    fuzz::FuzzInteraction ui(data[0]); // outlives the link, whose transport holds its progress
    Link link(clock);
    link.attach(std::make_unique<fuzz::ReplyPerWriteTransport>(clock, std::span(data + 2, size - 2),
                                                               ui.fuzzProgress()));
    fuzz::DecodingTrace trace(link);
    link.setTrace(&trace);
    const int variant = (choice >> 2) & 1;
    switch (choice & 3) {
    case 0:
        link.setAdapterKind(AdapterArdelV1Usb);
        (void)UpdateArdelV1(link, ui, images().v1[variant]);
        break;
    case 1:
        link.setAdapterKind(AdapterArdel2015Usb);
        (void)UpdateArdel2015(link, ui, images().v2015[variant]);
        break;
    default:
        link.setAdapterKind(AdapterConfigurator);
        (void)UpdateConfigurator(link, ui, images().configurator[variant],
                                 FirmwareDeviceFor(FirmwareTarget::ConfiguratorV2).identification);
        break;
    }
    link.setTrace(nullptr);
    return 0;
}
