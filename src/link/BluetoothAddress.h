#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vesk {

// A device address as the lists and unit files show it: six two-digit hexadecimal fields joined
// by ":", most significant byte first ("00:1A:7D:DA:71:13" is 0x001A7DDA7113).
QString FormatBluetoothAddress(uint64_t address);
// Nothing unless the text is exactly six fields of one or two hexadecimal digits separated by
// ":" (either case); the numeric value fits 48 bits.
std::optional<uint64_t> ParseBluetoothAddress(const QString& text);
// The canonical upper-case form of a parsable address; the text unchanged otherwise.
QString NormalizeBluetoothAddress(const QString& text);

// An Ardel 2015 controller's Bluetooth module announces this class: the class of device with
// its two format bits cleared (mask 0x1FFC) is 0x1F00 (major class "uncategorised").
bool IsControllerDeviceClass(int classOfDevice);

} // namespace vesk
