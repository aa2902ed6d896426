#pragma once

#include "link/BluetoothLink.h"

#include <QString>

#include <functional>

#include <vector>

class QWidget;

namespace vesk {

// The inquiry with the search window: TBTWaitForm centred over `anchor` (the hardware choice of
// the main window) animates on this thread while TBTShowThread runs the inquiry. Call it on the
// GUI thread; it returns when the inquiry has finished.
std::vector<BtDevice> runBluetoothInquiry(QWidget* anchor, BluetoothStack& stack, QString& error);

// For BluetoothLink::inquiryRunner: runs runBluetoothInquiry on the GUI thread and waits for it,
// whichever thread the search runs on. The anchor may also be looked up there, when the search runs.
BluetoothLink::InquiryRunner makeWindowInquiryRunner(QWidget* anchor);
BluetoothLink::InquiryRunner makeWindowInquiryRunner(std::function<QWidget*()> anchor);

} // namespace vesk
