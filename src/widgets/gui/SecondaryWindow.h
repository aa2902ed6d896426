#pragma once

class QWidget;

namespace vesk {

// The main window, which secondary windows place themselves by. Set once it exists.
void setMainWindow(QWidget* window);
QWidget* mainWindow();

// Moves a secondary window to its design position (its dynamic property "designPosition", a
// QPoint set in the .ui form) relative to the main window and inside that window's monitor.
// Call it from showEvent. Without a main window, the monitor's top left stands in for it.
void placeSecondaryWindow(QWidget& window);

} // namespace vesk
