#include "widgets/gui/FileDialogs.h"

namespace vesk {

QFileDialog* makeFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode,
                            const QStringList& filters, const QString& suffix, const QString& title) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(suffix);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    return dialog;
}

std::optional<QString> chosenFile(QFileDialog& dialog, const DialogRunner& runner) {
    dialog.setResult(QDialog::Rejected);
    runner(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace vesk
