#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace vesk {

// Saves a picture of a top-level window as DIR/<objectName>.png, laying it out first when it
// has never been shown, and one of each further page of its tab widgets as
// DIR/<objectName>-<page objectName>.png. Returns false (and why, in *error) when a file cannot be
// written; the paths written are appended to *saved.
bool grabWindowToPng(QWidget& window, const QString& directory, QString* error = nullptr,
                     QStringList* saved = nullptr);

// Every window in the list; stops at the first failure.
bool grabWindowsToPng(const QList<QWidget*>& windows, const QString& directory, QString* error = nullptr,
                      QStringList* saved = nullptr);

} // namespace vesk
