/*
 * Builds the card-properties dialog. The type list is filled from V1DialogCardTypeNames, and each
 * change to the identifier text or the selected type re-runs V1DialogIdValid, so OK stays enabled
 * only while the entry is valid; the caller reads the accepted values back with typeName and id.
 */
#include "controllers/ardel1/gui/TKartaForm.h"

#include "controllers/ardel1/ArdelV1Cards.h"
#include "controllers/gui/CardGridModel.h"
#include "ui_TKartaForm.h"
#include "widgets/gui/SecondaryWindow.h"

namespace vesk {

bool V1DialogIdValid(int position, const QString& id) {
    const QString reduced = ReducedBlanks(id);
    // Parity of the list position picks the length: position 0 needs 10 hex digits, position 1
    // needs 12. No selection gives position -1, which the next check rejects; -1 % 2 is -1 in C++,
    // so it would otherwise have asked for 12.
    const int wanted = position % 2 == 0 ? 10 : 12;
    if (position < 0 || reduced.size() != wanted)
        return false;
    for (const QChar c : reduced)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

TKartaForm::TKartaForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TKartaForm>()) {
    ui_->setupUi(this);
    ui_->VyberKarty->addItems(V1DialogCardTypeNames());
    connect(ui_->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->Edit1, &QLineEdit::textChanged, this, &TKartaForm::updateOk);
    connect(ui_->VyberKarty, &QComboBox::currentIndexChanged, this, &TKartaForm::updateOk);
    // Runs once at construction so OK starts disabled for the empty identifier.
    updateOk();
}

TKartaForm::~TKartaForm() = default;

void TKartaForm::setCard(const QString& typeName, const QString& id) {
    // findText gives -1 for a name not in the list, and std::max turns that into index 0.
    ui_->VyberKarty->setCurrentIndex(std::max(0, ui_->VyberKarty->findText(typeName)));
    ui_->Edit1->setText(id);
    ui_->Edit1->setFocus();
    updateOk();
}

QString TKartaForm::typeName() const {
    return ui_->VyberKarty->currentText();
}

QString TKartaForm::id() const {
    return ReducedBlanks(ui_->Edit1->text());
}

void TKartaForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

void TKartaForm::updateOk() {
    ui_->OKBtn->setEnabled(V1DialogIdValid(ui_->VyberKarty->currentIndex(), ui_->Edit1->text()));
}

} // namespace vesk
