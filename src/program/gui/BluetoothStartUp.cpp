/*
 * Gives the context its inquiry runner and Bluetooth stack for the window program.
 */
#include "program/gui/BluetoothStartUp.h"

#include "session/DeviceContext.h"
#include "widgets/gui/SecondaryWindow.h"
#include "link/SystemBluetooth.h"
#include "link/gui/BluetoothInquiryWindow.h"
#include "sim/Demo.h"

#include <QWidget>

namespace vesk {

void ChooseWindowBluetooth(DeviceContext& ctx, bool demo, Clock& clock) {
    ctx.bluetooth.inquiryRunner = makeWindowInquiryRunner([]() -> QWidget* {
        QWidget* main = mainWindow();
        // Picks the anchor: the main window's DeviceSelect child, else the main window itself,
        // else nullptr when there is no main window.
        QWidget* choice = main ? main->findChild<QWidget*>(QStringLiteral("DeviceSelect")) : nullptr;
        return choice ? choice : main;
    });
    ctx.setBluetoothStack(demo ? sim::makeDemoBluetooth(clock) : MakeSystemBluetoothStack(), false);
}

} // namespace vesk
