#pragma once

#include <cstddef>
#include <functional>

namespace vesk {

class DeviceContext;

// What the shell's direct-link paths need from the Ardel 2015 window: its configuration, code
// table and card routines work over whichever link is open (configurator, the controller's USB
// port, Bluetooth). The window fills these at start-up; an empty slot means the routine is not
// available in this build and the paths say so instead of pretending to have done it.
struct Ardel2015Routines {
    using UnitRoutine = std::function<bool(DeviceContext&, size_t index)>;

    UnitRoutine readConfig;    // the record's configuration from the controller; false: failed
    UnitRoutine readCodeTable; // the controller's code table into the record
    UnitRoutine writeConfig;   // the record's configuration into the controller
    UnitRoutine writeCards;    // the record's cards into the controller
    // Copies the record's configuration into the window's controls.
    std::function<void(DeviceContext&, size_t index)> showConfig;
};

} // namespace vesk
