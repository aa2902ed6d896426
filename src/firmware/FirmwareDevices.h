#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace vesk {

enum class FirmwareTarget { ArdelV1, Ardel2015, ConfiguratorV1, ConfiguratorV2 };

// Where a device's firmware lives in an Intel HEX file. Addresses are the file's byte addresses.
struct FirmwareLayout {
    uint32_t imageSize = 0;   // the program memory image, filled with 0xFF
    uint32_t dataLimit = 0;   // data ending past this does not extend what is written
    uint32_t secondStart = 0; // a second region (EEPROM), zero-filled
    uint32_t secondSize = 0;  // 0: the device has none
};

// One device whose firmware can be replaced over its USB adapter.
struct FirmwareDevice {
    FirmwareTarget target;
    QString selectedText; // the adapter description that selects it
    int compareLength;    // characters of the selection that must match selectedText
    QString hexFile;      // relative to the working directory
    FirmwareLayout layout;
    bool secondProgrammed;  // the second region is written after the program memory
    QString identification; // what the bootloader answers to [3]
    int blockSize;          // bytes per block; the Ardel 2015 bootloader announces its own
    bool isController() const {
        return target == FirmwareTarget::ArdelV1 || target == FirmwareTarget::Ardel2015;
    }
};

std::span<const FirmwareDevice> FirmwareDevices();
const FirmwareDevice& FirmwareDeviceFor(FirmwareTarget target);
// The device a selected adapter text stands for, or nullptr.
const FirmwareDevice* FirmwareDeviceForSelection(const QString& selected);

} // namespace vesk
