/*
 * Pairs a Bootloader with this endpoint's output and counts firmware starts; host bytes reach the
 * firmware input only once the bootloader lets them through.
 */
#include "sim/BootloaderEndpoint.h"

namespace vesk::sim {

BootloaderEndpoint::BootloaderEndpoint(BootloaderSetup setup, int baud)
    : boot_(*this, std::move(setup), [this](Bytes bytes, int64_t atMs) { send(std::move(bytes), atMs); }) {
    pacedBaud = baud;
    boot_.onFirmwareStart = [this](int64_t, bool updated) {
        ++firmwareStarts;
        lastStartUpdated = updated;
    };
}

void BootloaderEndpoint::onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) {
    // fromHost returns how many leading bytes the bootloader took; the rest falls through to the
    // firmware in the same call.
    if (boot_.hasPort())
        bytes = bytes.subspan(boot_.fromHost(bytes, nowMs));
    firmwareInput.insert(firmwareInput.end(), bytes.begin(), bytes.end());
}

} // namespace vesk::sim
