/*
 * Collects a password and, when its controls are shown, a code-table file. prepare resets the
 * password, the result and the import before each use. OK copies the fields, imports the code
 * table only if its controls are visible, and accepts. The file dialog runs through the
 * replaceable runner_.
 */
#include "widgets/gui/TVlastnostiForm.h"

#include "widgets/gui/Artwork.h"
#include "widgets/gui/SecondaryWindow.h"
#include "ui_TVlastnostiForm.h"

#include <QFileDialog>

namespace vesk {

TVlastnostiForm::TVlastnostiForm(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TVlastnostiForm>()), runner_(execDialogRunner()) {
    ui_->setupUi(this);
    ui_->Image1->setPixmap(credentialsPicture(96));

    // One file dialog, owned by the form, is reused for each Select click and accepts a single
    // existing file.
    OpenDialog1 =
        new QFileDialog(this, windowTitle(), QString(), QStringLiteral("Kódové tabulky (*.CodeTable)"));
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setDefaultSuffix(QStringLiteral("CodeTable"));

    connect(ui_->SelectBtn, &QPushButton::clicked, this, &TVlastnostiForm::SelectBtnClick);
    connect(ui_->OKBtn, &QPushButton::clicked, this, &TVlastnostiForm::OKBtnClick);
    connect(ui_->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->ZobrazitHesloCB, &QCheckBox::toggled, this, [this](bool show) {
        ui_->HesloEdit->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    });
}

TVlastnostiForm::~TVlastnostiForm() = default;

void TVlastnostiForm::prepare(const PasswordRequest& request) {
    ui_->HesloEdit->setText(request.password);
    ui_->ZobrazitHesloCB->setChecked(false);
    setCodeTableVisible(request.showCodeTable);
    password_.clear();
    import_ = {};
    // Starts as Rejected, so a dialog closed without OK never reads as accepted from an earlier
    // run.
    setResult(QDialog::Rejected);
}

void TVlastnostiForm::setCodeTableVisible(bool visible) {
    ui_->STLabel->setVisible(visible);
    ui_->CodeTableEdit->setVisible(visible);
    ui_->SelectBtn->setVisible(visible);
}

bool TVlastnostiForm::codeTableVisible() const {
    // This uses isHidden, not isVisible, so the controls count as shown even while the dialog
    // itself is off screen.
    return !ui_->CodeTableEdit->isHidden();
}

void TVlastnostiForm::SelectBtnClick() {
    // The result is reset first, so a result left from an earlier run, or a runner that never
    // shows the dialog, cannot count as a choice.
    OpenDialog1->setResult(QDialog::Rejected);
    runner_(*OpenDialog1);
    if (OpenDialog1->result() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty())
        ui_->CodeTableEdit->setText(OpenDialog1->selectedFiles().constFirst());
}

void TVlastnostiForm::OKBtnClick() {
    password_ = ui_->HesloEdit->text();
    codeTablePath_ = ui_->CodeTableEdit->text();
    import_ = codeTableVisible() ? importCodeTable(codeTablePath_) : CodeTableImport{};
    accept();
}

void TVlastnostiForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    ui_->HesloEdit->setFocus();
    ui_->HesloEdit->selectAll();
    QDialog::showEvent(event);
}

} // namespace vesk
