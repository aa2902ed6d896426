#pragma once

#include <QList>

class QWidget;

namespace vesk {

// The pixel density the windows are shown at (the primary screen's logical density).
int screenDpi();

// Rescales a window laid out for `fromDpi` to `toDpi`: its size and design position, the
// geometry of controls placed by hand, and the minimum and maximum sizes fixed in its form.
// Controls arranged by a layout follow from those. Nothing happens when the two are equal.
void rescaleWindow(QWidget& window, int fromDpi, int toDpi);
void rescaleWindows(const QList<QWidget*>& windows, int fromDpi, int toDpi);

} // namespace vesk
