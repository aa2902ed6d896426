/*
 * Sets the window inquiry runner first, then installs either the demo's simulated Bluetooth stack
 * or the system's stack into the context.
 */
#include "app/gui/BluetoothStartUp.h"

#include "app/DeviceContext.h"
#include "link/SystemBluetooth.h"
#include "link/gui/BluetoothInquiryWindow.h"
#include "sim/Demo.h"

namespace vesk {

void StartWindowBluetooth(DeviceContext& ctx, bool demo, QWidget* hardwareChoice, Clock& clock) {
    ctx.bluetooth.inquiryRunner = makeWindowInquiryRunner(hardwareChoice);
    ctx.setBluetoothStack(demo ? sim::makeDemoBluetooth(clock) : MakeSystemBluetoothStack());
}

} // namespace vesk
