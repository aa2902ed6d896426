#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vesk {

// Secondary windows keep the position they were designed with, taken relative to the main
// window: main window's left + design left, main window's top + design top. Designs made on a
// second monitor to the right have a left of 1920 or more; 1920 of it is taken off. The result
// is then kept inside the available area of the main window's monitor (when known), so that a
// small screen never hides the window.
QPoint secondaryWindowPosition(QPoint mainTopLeft, QPoint designPosition, QSize windowSize,
                               QRect screenArea = {});

} // namespace vesk
