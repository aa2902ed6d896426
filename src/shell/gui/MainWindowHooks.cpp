/*
 * Builds the program's hooks. The four Bluetooth slots forward to the context's startBluetooth and
 * to the direct-link Bluetooth functions, while firmware and hardwareSettings stay empty.
 */
#include "shell/gui/MainWindowHooks.h"

#include "session/DeviceContext.h"
#include "controllers/DirectLinkPaths.h"

namespace vesk {

MainWindowHooks programMainWindowHooks() {
    MainWindowHooks hooks;
    hooks.bluetoothStartUp = [](DeviceContext& ctx) { ctx.startBluetooth(); };
    hooks.bluetoothBeforeOpenUnit = BluetoothBeforeOpenUnit;
    hooks.bluetoothAfterOpenUnit = [](DeviceContext& ctx, size_t index) {
        BluetoothAfterOpenUnit(ctx, index);
    };
    hooks.bluetoothClose = BluetoothClose;
    return hooks;
}

} // namespace vesk
