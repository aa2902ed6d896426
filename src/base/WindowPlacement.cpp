/*
 * Computes where a secondary window opens from its design position relative to the main window,
 * then clamps it into the screen area when that area is valid.
 */
#include "base/WindowPlacement.h"

#include <algorithm>

namespace vesk {

QPoint secondaryWindowPosition(QPoint mainTopLeft, QPoint designPosition, QSize windowSize,
                               QRect screenArea) {
    const int designLeft = designPosition.x() >= 1920 ? designPosition.x() - 1920 : designPosition.x();
    QPoint p(mainTopLeft.x() + designLeft, mainTopLeft.y() + designPosition.y());
    if (screenArea.isValid()) {
        // QRect::right() is left + width - 1, hence the +1. For example, with an area spanning
        // 0..1279 and a window 400 wide, x 1100 becomes 880. A window wider than the area is put
        // at the area's left edge by the outer max.
        p.setX(std::max(screenArea.left(), std::min(p.x(), screenArea.right() + 1 - windowSize.width())));
        p.setY(std::max(screenArea.top(), std::min(p.y(), screenArea.bottom() + 1 - windowSize.height())));
    }
    return p;
}

} // namespace vesk
