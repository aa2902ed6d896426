/*
 * Keeps one process-wide pointer to the main window and places secondary windows from it. The
 * window is moved to the point secondaryWindowPosition computes from the main window's position,
 * the window's frame size and the screen's available area.
 */
#include "widgets/gui/SecondaryWindow.h"

#include "base/WindowPlacement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace vesk {

namespace {
QPointer<QWidget>& mainWindowPointer() {
    // QPointer becomes null once the main window is destroyed, so mainWindow() then returns
    // nullptr, not a dangling pointer.
    static QPointer<QWidget> w;
    return w;
}
} // namespace

void setMainWindow(QWidget* window) {
    mainWindowPointer() = window;
}

QWidget* mainWindow() {
    return mainWindowPointer().data();
}

void placeSecondaryWindow(QWidget& window) {
    const QVariant design = window.property("designPosition");
    if (!design.isValid())
        return;
    QWidget* main = mainWindow();
    if (main == &window)
        return;
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QPoint origin = main ? main->pos() : area.topLeft();
    window.move(secondaryWindowPosition(origin, design.toPoint(), window.frameGeometry().size(), area));
}

} // namespace vesk
