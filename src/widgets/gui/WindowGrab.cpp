#include "widgets/gui/WindowGrab.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>

namespace vesk {

namespace {

bool savePicture(QWidget& window, const QString& path, QString* error, QStringList* saved) {
    QCoreApplication::processEvents();
    const QPixmap picture = window.grab();
    if (picture.isNull() || !picture.save(path, "PNG")) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    if (saved)
        *saved << path;
    return true;
}

// The tab widgets of the window itself, not of the windows it owns.
QList<QTabWidget*> ownTabWidgets(QWidget& window) {
    QList<QTabWidget*> own;
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>())
        if (tabs->window() == &window)
            own << tabs;
    return own;
}

// "<window>-<page objectName>", or the page's number for a page without a name.
QString pageName(const QWidget& window, const QTabWidget& tabs, int page) {
    const QString name = tabs.widget(page)->objectName();
    return window.objectName() + u'-' + (name.isEmpty() ? QString::number(page) : name);
}

} // namespace

bool grabWindowToPng(QWidget& window, const QString& directory, QString* error, QStringList* saved) {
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
    // A tab widget lays its pages out only while it is shown: such a window is shown off the
    // screen for its pictures (its show and hide handlers can tell by WA_DontShowOnScreen).
    const QList<QTabWidget*> tabWidgets = ownTabWidgets(window);
    const bool showOffScreen = !window.isVisible() && !tabWidgets.isEmpty();
    if (showOffScreen) {
        window.setAttribute(Qt::WA_DontShowOnScreen, true);
        window.show();
    }
    const QDir dir(directory);
    // The window's own picture shows the page in front; each other page gets one of its own.
    bool ok = savePicture(window, dir.filePath(window.objectName() + QStringLiteral(".png")), error, saved);
    for (QTabWidget* tabs : tabWidgets) {
        const int front = tabs->currentIndex();
        for (int page = 0; ok && page < tabs->count(); ++page) {
            if (page == front)
                continue;
            tabs->setCurrentIndex(page);
            ok = savePicture(window, dir.filePath(pageName(window, *tabs, page) + QStringLiteral(".png")),
                             error, saved);
        }
        tabs->setCurrentIndex(front);
    }
    if (showOffScreen) {
        window.hide();
        window.setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    return ok;
}

bool grabWindowsToPng(const QList<QWidget*>& windows, const QString& directory, QString* error,
                      QStringList* saved) {
    for (QWidget* w : windows)
        if (w && !grabWindowToPng(*w, directory, error, saved))
            return false;
    return true;
}

} // namespace vesk
