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
    if (!savePicture(window, QDir(directory).filePath(window.objectName() + QStringLiteral(".png")), error, saved))
        return false;
    // The window's own picture shows the page it opens on; each other page gets one of its own.
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        if (tabs->window() != &window) // a page of a window this one owns
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || tabs->widget(i)->objectName().isEmpty())
                continue;
            tabs->setCurrentIndex(i);
            const QString name = window.objectName() + u'-' + tabs->widget(i)->objectName();
            if (!savePicture(window, QDir(directory).filePath(name + QStringLiteral(".png")), error, saved)) {
                tabs->setCurrentIndex(shown);
                return false;
            }
        }
        tabs->setCurrentIndex(shown);
    }
    return true;
}

bool grabWindowsToPng(const QList<QWidget*>& windows, const QString& directory, QString* error,
                      QStringList* saved) {
    for (QWidget* w : windows)
        if (w && !grabWindowToPng(*w, directory, error, saved))
            return false;
    return true;
}

} // namespace vesk
