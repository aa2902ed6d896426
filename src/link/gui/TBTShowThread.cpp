/*
 * Runs the stack's Bluetooth inquiry off the GUI thread, keeping its devices and error.
 */
#include "link/gui/TBTShowThread.h"

namespace vesk {

TBTShowThread::TBTShowThread(BluetoothStack& stack, QObject* parent) : QThread(parent), stack_(stack) {}

void TBTShowThread::run() {
    devices_ = stack_.inquiry(error_);
}

} // namespace vesk
