#pragma once

#include <cstddef>
#include <functional>

namespace vesk {

class DeviceContext;
class UnitWindowHost;

// What other parts of the program add to the main window. Every slot may be empty: the
// Bluetooth calls are then skipped, and the buttons tell the user that the function is not
// available yet.
struct MainWindowHooks {
    // Bluetooth, on the link thread: the radio check and the "Bluetooth" adapter item at start-up
    // (DeviceSelection's platform hooks are the place for the latter); before a unit is opened
    // from the list (close the socket with AdapterKind 6) and after it was loaded into its window
    // (connect to an Ardel 2015 unit's address); when the main window closes.
    std::function<void(DeviceContext&)> bluetoothStartUp;
    std::function<void(DeviceContext&, size_t index)> bluetoothBeforeOpenUnit;
    std::function<void(DeviceContext&, size_t index)> bluetoothAfterOpenUnit;
    std::function<void(DeviceContext&)> bluetoothClose;

    // Buttons whose work lives elsewhere, on the GUI thread; device work goes through
    // host.runOperation().
    std::function<void(UnitWindowHost& host)> firmware;         // FirmwareBtn, FirmwareMI
    std::function<void(UnitWindowHost& host)> hardwareSettings; // NastaveniHWBtn, NastaveniHWMI
};

// The hooks the program is built with (MainWindowHooks.cpp: one line per part that plugs in).
MainWindowHooks programMainWindowHooks();

} // namespace vesk
