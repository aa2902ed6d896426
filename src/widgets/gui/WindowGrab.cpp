#include "widgets/gui/WindowGrab.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>

namespace vesk {

namespace {
bool savePicture(QWidget& window, const QString& path, QString* error) {
    const QPixmap picture = window.grab();
    if (picture.isNull() || !picture.save(path, "PNG")) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}
} // namespace

bool grabWindowToPng(QWidget& window, const QString& directory, QString* error) {
    if (window.objectName().isEmpty()) {
        if (error)
            *error = QStringLiteral("window without objectName");
        return false;
    }
    if (!QDir().mkpath(directory)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(directory);
        return false;
    }
    // A window that was never shown has not been laid out; lay it out rather than show it, so
    // that taking pictures never flashes windows on a real desktop.
    window.ensurePolished();
    if (QLayout* layout = window.layout())
        layout->activate();
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    QCoreApplication::processEvents();
    // A tab widget lays its pages out only while it is shown: such a window is shown off the
    // screen for its pictures (its show and hide handlers can tell by WA_DontShowOnScreen), one
    // picture per page of its first tab widget: <objectName>.png for the page in front,
    // <objectName>-<n>.png for page n of the others. A window on the screen is pictured as it is.
    const QList<QTabWidget*> tabWidgets = window.findChildren<QTabWidget*>();
    const bool showOffScreen = !window.isVisible() && !tabWidgets.isEmpty();
    if (showOffScreen) {
        window.setAttribute(Qt::WA_DontShowOnScreen, true);
        window.show();
        QCoreApplication::processEvents();
    }
    const QDir dir(directory);
    bool saved = savePicture(window, dir.filePath(window.objectName() + QStringLiteral(".png")), error);
    if (saved && showOffScreen) {
        QTabWidget& tabs = *tabWidgets.constFirst();
        const int front = tabs.currentIndex();
        for (int page = 0; saved && page < tabs.count(); ++page) {
            if (page == front)
                continue;
            tabs.setCurrentIndex(page);
            QCoreApplication::processEvents();
            saved = savePicture(
                window, dir.filePath(QStringLiteral("%1-%2.png").arg(window.objectName()).arg(page)), error);
        }
        tabs.setCurrentIndex(front);
    }
    if (showOffScreen) {
        window.hide();
        window.setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    return saved;
}

bool grabWindowsToPng(const QList<QWidget*>& windows, const QString& directory, QString* error) {
    for (QWidget* w : windows)
        if (w && !grabWindowToPng(*w, directory, error))
            return false;
    return true;
}

} // namespace vesk
