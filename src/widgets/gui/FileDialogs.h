#pragma once

#include "widgets/gui/DialogRunner.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesk {

// A file dialog a window keeps for its open or save button: named (tests and pictures find it by
// its objectName), an open dialog takes only an existing file, a save dialog adds `suffix` to a
// name typed without one.
QFileDialog* makeFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode,
                            const QStringList& filters, const QString& suffix, const QString& title = {});

// Runs the dialog through the window's runner: the chosen file, nothing when it was cancelled.
std::optional<QString> chosenFile(QFileDialog& dialog, const DialogRunner& runner);

} // namespace vesk
