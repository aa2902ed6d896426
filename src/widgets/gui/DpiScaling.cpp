/*
 * Rescales windows designed at one pixel density to another. rescaleWindow walks the child widgets
 * that belong to the window itself and scales their set minimum and maximum sizes. It also scales
 * the geometry of each child that no layout of its parent places. Afterwards it scales the
 * window's minimum size, its size and its stored designPosition property. Each value is rounded to
 * the nearest pixel.
 */
#include "widgets/gui/DpiScaling.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace vesk {

namespace {

int scaled(int value, int fromDpi, int toDpi) {
    // The value is computed in double, so the product cannot overflow int and is not truncated.
    // For example, 75 px from 96 to 144 dpi gives 112.5, which rounds to 113.
    return static_cast<int>(std::lround(static_cast<double>(value) * toDpi / fromDpi));
}

QSize scaled(QSize size, int fromDpi, int toDpi) {
    return {scaled(size.width(), fromDpi, toDpi), scaled(size.height(), fromDpi, toDpi)};
}

// Searches nested layouts too, because a control in a sub-layout is still placed by its parent's
// layout.
bool layoutHolds(const QLayout* layout, const QWidget* widget) {
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || layoutHolds(item->layout(), widget))
            return true;
    }
    return false;
}

void rescaleControl(QWidget& w, int fromDpi, int toDpi) {
    const QSize minimum = w.minimumSize();
    // A null minimum (0×0) means no minimum was set, so it stays unset.
    if (!minimum.isNull())
        w.setMinimumSize(scaled(minimum, fromDpi, toDpi));
    QSize maximum = w.maximumSize();
    // QWIDGETSIZE_MAX means unbounded and stays that way; only real limits are scaled.
    if (maximum.width() < QWIDGETSIZE_MAX)
        maximum.setWidth(scaled(maximum.width(), fromDpi, toDpi));
    if (maximum.height() < QWIDGETSIZE_MAX)
        maximum.setHeight(scaled(maximum.height(), fromDpi, toDpi));
    w.setMaximumSize(maximum);
    const QWidget* parent = w.parentWidget();
    // A layout sets the geometry of the controls it holds, so only controls placed by hand are
    // moved here.
    if (parent && !layoutHolds(parent->layout(), &w)) {
        const QRect g = w.geometry();
        w.setGeometry(scaled(g.x(), fromDpi, toDpi), scaled(g.y(), fromDpi, toDpi),
                      scaled(g.width(), fromDpi, toDpi), scaled(g.height(), fromDpi, toDpi));
    }
}

} // namespace

int screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the density is taken as 96.
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

void rescaleWindow(QWidget& window, int fromDpi, int toDpi) {
    // Zero or negative densities would divide by zero or flip signs; equal densities leave
    // everything as it is.
    if (fromDpi <= 0 || toDpi <= 0 || fromDpi == toDpi)
        return;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Windows inside (file dialogs, menus) are not part of this window's layout.
        bool inOwnWindow = true;
        // A child inside a nested window, such as a file dialog, is skipped along with all of that
        // window's descendants.
        for (QWidget* p = child; p && p != &window; p = p->parentWidget())
            if (p->isWindow())
                inOwnWindow = false;
        if (inOwnWindow)
            rescaleControl(*child, fromDpi, toDpi);
    }
    const QSize minimum = window.minimumSize();
    if (!minimum.isNull())
        window.setMinimumSize(scaled(minimum, fromDpi, toDpi));
    // The window's own size is scaled even when a layout arranges its content.
    window.resize(scaled(window.size(), fromDpi, toDpi));
    // designPosition is changed only when it has been set. It is stored in the new density, so
    // later placement uses the scaled point.
    const QVariant design = window.property("designPosition");
    if (design.isValid()) {
        const QPoint p = design.toPoint();
        window.setProperty("designPosition",
                           QPoint(scaled(p.x(), fromDpi, toDpi), scaled(p.y(), fromDpi, toDpi)));
    }
}

void rescaleWindows(const QList<QWidget*>& windows, int fromDpi, int toDpi) {
    for (QWidget* w : windows)
        if (w)
            rescaleWindow(*w, fromDpi, toDpi);
}

} // namespace vesk
