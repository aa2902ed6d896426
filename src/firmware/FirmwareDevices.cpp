/*
 * Holds the fixed description of the four devices whose firmware can be replaced, and finds an
 * entry by target or by the text a user selected.
 */
#include "firmware/FirmwareDevices.h"

#include <array>

namespace vesk {

namespace {

constexpr uint32_t kEepromStart = 0xF00000;

const std::array<FirmwareDevice, 4>& table() {
    // Built once, on the first call, and returned by reference, so pointers and spans into it stay
    // valid.
    static const std::array<FirmwareDevice, 4> devices = {{
        {FirmwareTarget::ArdelV1,
         QStringLiteral("Pristupovy system v.1"),
         21,
         QStringLiteral("Firmware/Ardel.hex"),
         {0x20000, 0x20000, kEepromStart, 256},
         true,
         QStringLiteral("Pristupovy system 2011"),
         64},
        {FirmwareTarget::Ardel2015,
         QStringLiteral("Pristupovy system v.2"),
         21,
         QStringLiteral("Firmware/Ardel2015.hex"),
         {0x2B000, 0x2AFF0, 0, 0},
         false,
         QStringLiteral("Pristupovy system 2015"),
         256},
        {FirmwareTarget::ConfiguratorV1,
         QStringLiteral("Vesk configurator v1"),
         20,
         QStringLiteral("Firmware/Konfigurator.hex"),
         {0x8000, 0x8000, kEepromStart, 256},
         false,
         QStringLiteral("Vesk configurator v.1"),
         64},
        {FirmwareTarget::ConfiguratorV2,
         QStringLiteral("Vesk configurator v2"),
         20,
         QStringLiteral("Firmware/Konfigurator2.hex"),
         {0x10000, 0x10000, kEepromStart, 256},
         false,
         QStringLiteral("Vesk configurator v.2"),
         64},
    }};
    return devices;
}

} // namespace

std::span<const FirmwareDevice> FirmwareDevices() {
    return table();
}

const FirmwareDevice& FirmwareDeviceFor(FirmwareTarget target) {
    for (const FirmwareDevice& d : table())
        if (d.target == target)
            return d;
    // An unknown target falls back to the first entry instead of failing.
    return table().front();
}

// An entry matches when the selection's first compareLength characters equal its selectedText. The
// first match in table order wins, and a shorter selection never matches.
const FirmwareDevice* FirmwareDeviceForSelection(const QString& selected) {
    for (const FirmwareDevice& d : table())
        if (selected.size() >= d.compareLength && selected.left(d.compareLength) == d.selectedText)
            return &d;
    return nullptr;
}

} // namespace vesk
