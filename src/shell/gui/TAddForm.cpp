/*
 * Collects the ID, name and type for a hand-added unit. The caller runs prepare before each
 * showing and reads idText, name and typeIndex after an Accepted result. OK accepts and Cancel
 * rejects; nothing is validated here.
 */
#include "shell/gui/TAddForm.h"

#include "widgets/gui/SecondaryWindow.h"
#include "ui_TAddForm.h"

namespace vesk {

TAddForm::TAddForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TAddForm>()) {
    ui_->setupUi(this);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &TAddForm::BitBtn1Click);
    connect(ui_->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TAddForm::~TAddForm() = default;

void TAddForm::prepare(int proposedId, const QStringList& typeItems) {
    ui_->Edit1->setText(QString::number(proposedId));
    ui_->Edit2->clear();
    ui_->ComboBox1->clear();
    ui_->ComboBox1->addItems(typeItems);
    // An empty type list leaves no item chosen, so typeIndex then returns -1.
    ui_->ComboBox1->setCurrentIndex(typeItems.isEmpty() ? -1 : 0);
    // A run that ends without accept or reject still reads as Rejected, not as the previous run's
    // result.
    setResult(QDialog::Rejected);
}

QString TAddForm::idText() const {
    // Surrounding spaces are dropped from the ID only; the name comes back exactly as typed.
    return ui_->Edit1->text().trimmed();
}

QString TAddForm::name() const {
    return ui_->Edit2->text();
}

int TAddForm::typeIndex() const {
    return ui_->ComboBox1->currentIndex();
}

void TAddForm::BitBtn1Click() {
    accept();
}

void TAddForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    // Focus goes to the name, since an ID is already proposed.
    ui_->Edit2->setFocus();
    QDialog::showEvent(event);
}

} // namespace vesk
