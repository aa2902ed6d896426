/*
 * Builds the unit windows' file dialogs and runs them through a DialogRunner, turning the outcome
 * into either the chosen path or nothing.
 */
#include "widgets/gui/FileDialogs.h"

namespace vesk {

QFileDialog* makeFileDialog(QWidget* parent, const char* objectName, QFileDialog::AcceptMode mode,
                            const QString& filter, const QString& suffix, const QString& title) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(objectName));
    dialog->setAcceptMode(mode);
    // An open dialog accepts only a file that exists; a save dialog accepts any name.
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(suffix);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    return dialog;
}

std::optional<QString> chosenFile(QFileDialog& dialog, const DialogRunner& runner) {
    // The result is reset first, so a runner that ends without answering counts as a cancel rather
    // than a repeat of the previous accept.
    dialog.setResult(QDialog::Rejected);
    runner(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace vesk
