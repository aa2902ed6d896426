#pragma once

#include "widgets/gui/DialogRunner.h"

#include <QFileDialog>
#include <QString>

#include <optional>

namespace vesk {

// The file dialogs of the unit windows: made once with the window, run through its DialogRunner
// (tests answer them).

// An open dialog wants an existing file; a save dialog asks before overwriting. Empty title: Qt's.
QFileDialog* makeFileDialog(QWidget* parent, const char* objectName, QFileDialog::AcceptMode mode,
                            const QString& filter, const QString& suffix, const QString& title = {});
// The file the user chose, or nothing when the dialog was cancelled.
std::optional<QString> chosenFile(QFileDialog& dialog, const DialogRunner& runner);

} // namespace vesk
