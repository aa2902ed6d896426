#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace vesk {

// Saves a picture of a top-level window as DIR/<objectName>.png, laying it out first when it
// has never been shown. Returns false (and why, in *error) when the file cannot be written.
bool grabWindowToPng(QWidget& window, const QString& directory, QString* error = nullptr);

// Every window in the list; stops at the first failure.
bool grabWindowsToPng(const QList<QWidget*>& windows, const QString& directory, QString* error = nullptr);

} // namespace vesk
