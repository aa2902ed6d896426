#include "widgets/gui/WindowGrab.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace vesk {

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
    const QPixmap picture = window.grab();
    const QString path = QDir(directory).filePath(window.objectName() + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(path, "PNG")) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool grabWindowsToPng(const QList<QWidget*>& windows, const QString& directory, QString* error) {
    for (QWidget* w : windows)
        if (w && !grabWindowToPng(*w, directory, error))
            return false;
    return true;
}

} // namespace vesk
