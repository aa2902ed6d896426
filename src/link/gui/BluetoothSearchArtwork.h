#pragma once

#include <QPixmap>
#include <QSize>

#include <array>

namespace vesk {

// The search window's animation: an aerial sending waves that travel outwards frame by
// frame, with the caption underneath. Painted rather than shipped as image files.
constexpr int kBluetoothSearchFrames = 9;
std::array<QPixmap, kBluetoothSearchFrames> bluetoothSearchFrames(QSize size);

} // namespace vesk
