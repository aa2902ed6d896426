/*
 * Non-modal progress dialog in which every way out ends in BitBtn1Click. That covers the Stop
 * button, Esc through reject() and the window's close button. BitBtn1Click hides the window first
 * and then emits stopped().
 */
#include "widgets/gui/TProgressForm.h"

#include "widgets/gui/DialogRunner.h"
#include "widgets/gui/SecondaryWindow.h"
#include "ui_TProgressForm.h"

#include <QCloseEvent>

namespace vesk {

TProgressForm::TProgressForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TProgressForm>()) {
    ui_->setupUi(this);
    setModal(false);
    // The window that started the operation is disabled while it runs; Stop must still work.
    keepEnabledWhileOwnerDisabled(*this);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &TProgressForm::BitBtn1Click);
}

TProgressForm::~TProgressForm() = default;

TGauge* TProgressForm::gauge(Gauge which) const {
    return which == Gauge::Second ? ui_->Gauge2 : ui_->Gauge1;
}

void TProgressForm::BitBtn1Click() {
    hide();
    emit stopped();
}

void TProgressForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

void TProgressForm::closeEvent(QCloseEvent* event) {
    // The close is ignored and turned into a Stop, so the window is only hidden, never closed.
    event->ignore();
    BitBtn1Click();
}

void TProgressForm::reject() {
    BitBtn1Click();
}

} // namespace vesk
