#pragma once

class QWidget;

namespace vesk {

class TMainForm;

// Plugs the firmware update and the version 2 configurator's settings into the main window:
// FirmwareBtn/FirmwareMI, NastaveniHWBtn/NastaveniHWMI and the line check that runs whenever a
// "Vesk configurator v2" is opened. Call once. Returns the settings window it made, for the
// density rescale.
QWidget* InstallHardwareButtons(TMainForm& main);

} // namespace vesk
