#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace vesk::sim {

class Ardel2015Controller;

// Class of device of the controllers' Bluetooth modules: major class "uncategorised".
inline constexpr int kControllerDeviceClass = 0x001F00;

// A device within the PC's radio range.
struct BluetoothPeer {
    uint64_t address = 0; // 48 bits
    QString name;
    int classOfDevice = 0;
    bool remembered = false;
    bool authenticated = false;
    // The controller whose module this is; none: a device without the serial-port service.
    Ardel2015Controller* controller = nullptr;
};

// The PC's radio and what it can see.
struct BluetoothAir {
    bool radio = false;
    int inquiryMs = 1280;             // one inquiry with time-out multiplier 1
    std::vector<BluetoothPeer> peers; // in the order an inquiry reports them

    const BluetoothPeer* find(uint64_t address) const;
};

// "00:1A:7D:DA:71:13": six hexadecimal fields, the first the most significant byte.
std::optional<uint64_t> parseBluetoothAddress(const QString& text);
QString bluetoothAddressText(uint64_t address);

} // namespace vesk::sim
