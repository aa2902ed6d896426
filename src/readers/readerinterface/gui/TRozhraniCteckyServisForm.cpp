/*
 * Runs the service checks of one reader interface from a modal window. The unit ID is set by
 * setUnitId before the window opens and copied into each operation, so a check already queued
 * keeps its ID. Checks that yield text go through runLabelCheck into a label, while piezo, relay
 * and reset discard their results. Clicking the pin test's result label opens a help page named by
 * that text.
 */
#include "readers/readerinterface/gui/TRozhraniCteckyServisForm.h"

#include "readers/readerinterface/ReaderInterfaceOperations.h"
#include "readers/readerinterface/ReaderInterfaceService.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_TRozhraniCteckyServisForm.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/SecondaryWindow.h"

#include <QLabel>
#include <QMouseEvent>

#include <functional>
#include <memory>

namespace vesk {

namespace {
// A check whose outcome is a label text (nothing: the label stays as it is).
void runLabelCheck(UnitWindowHost& host, QWidget* window, QLabel* label,
                   std::function<std::optional<QString>(DeviceContext&)> check) {
    // The shared slot outlives whichever of the work and completion functions runs last, so one
    // can fill it and the other read it; an empty result leaves the label's earlier text.
    auto text = std::make_shared<std::optional<QString>>();
    host.runOperation(
        window, [check = std::move(check), text](DeviceContext& ctx) { *text = check(ctx); },
        [label, text] {
            if (*text)
                label->setText(**text);
        });
}
} // namespace

TRozhraniCteckyServisForm::TRozhraniCteckyServisForm(UnitWindowHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<Ui::TRozhraniCteckyServisForm>()) {
    ui_->setupUi(this);
    // Modal, unlike the settings window that opens it.
    setModal(true);
    connect(ui_->TestHWBtn, &QPushButton::clicked, this, &TRozhraniCteckyServisForm::TestHWBtnClick);
    connect(ui_->SerialTest1Btn, &QPushButton::clicked, this,
            &TRozhraniCteckyServisForm::SerialTest1BtnClick);
    connect(ui_->SerialTest2Btn, &QPushButton::clicked, this,
            &TRozhraniCteckyServisForm::SerialTest2BtnClick);
    connect(ui_->PiezoTestBtn, &QPushButton::clicked, this, &TRozhraniCteckyServisForm::PiezoTestBtnClick);
    connect(ui_->ReleBtn, &QPushButton::clicked, this, &TRozhraniCteckyServisForm::ReleBtnClick);
    connect(ui_->ResetBtn, &QPushButton::clicked, this, &TRozhraniCteckyServisForm::ResetBtnClick);
    connect(ui_->HelpBtn, &QPushButton::clicked, this, &TRozhraniCteckyServisForm::HelpBtnClick);
    // The close button only accepts the dialog; nothing is sent to the unit on closing.
    connect(ui_->BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    // A label has no click signal, so left-button releases on it are caught by eventFilter below.
    ui_->VysledekTestuLabel->installEventFilter(this);
}

TRozhraniCteckyServisForm::~TRozhraniCteckyServisForm() = default;

void TRozhraniCteckyServisForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

bool TRozhraniCteckyServisForm::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release on the result label is consumed; every other event goes on to
    // QDialog.
    if (watched == ui_->VysledekTestuLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        VysledekTestuLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TRozhraniCteckyServisForm::setUnitId(int id) {
    // Stored for the next check, and shown so the user sees which unit the buttons address.
    unitId_ = id;
    ui_->IDLabel->setText(QStringLiteral("ID jednotky: %1").arg(id));
}

void TRozhraniCteckyServisForm::TestHWBtnClick() {
    const int unit = unitId_;
    runLabelCheck(host_, this, ui_->VysledekTestuLabel,
                  [unit](DeviceContext& ctx) { return RunPinTest(ctx, unit); });
}

void TRozhraniCteckyServisForm::SerialTest1BtnClick() {
    const int unit = unitId_;
    runLabelCheck(host_, this, ui_->Test1Label,
                  [unit](DeviceContext& ctx) { return RunSerialTest(ctx, unit, SerialPort::FiveVolt); });
}

void TRozhraniCteckyServisForm::SerialTest2BtnClick() {
    const int unit = unitId_;
    runLabelCheck(host_, this, ui_->Test2Label,
                  [unit](DeviceContext& ctx) { return RunSerialTest(ctx, unit, SerialPort::RS232); });
}

void TRozhraniCteckyServisForm::PiezoTestBtnClick() {
    const int unit = unitId_;
    // Whether the unit answered is discarded here.
    host_.runOperation(this, [unit](DeviceContext& ctx) { RunPiezoTest(ctx, unit); });
}

void TRozhraniCteckyServisForm::ReleBtnClick() {
    const int unit = unitId_;
    // The relay goes out without configuration mode, and its result is discarded as well.
    host_.runOperation(this, [unit](DeviceContext& ctx) { SwitchRelay(ctx, unit); });
}

void TRozhraniCteckyServisForm::ResetBtnClick() {
    const int unit = unitId_;
    // Reset uses the same operation as the settings window's reset button.
    host_.runOperation(this, [unit](DeviceContext& ctx) { ResetInterface(ctx, unit); });
}

void TRozhraniCteckyServisForm::HelpBtnClick() {
    openHelp(host_.interaction(), QStringLiteral("RozhraniCtecky/Servis.html"));
}

void TRozhraniCteckyServisForm::VysledekTestuLabelClick() {
    // The page is named after what the label says; the help opener keeps such names inside the
    // help folder.
    openHelp(host_.interaction(), QStringLiteral("RozhraniCtecky/Servis/") + ui_->VysledekTestuLabel->text() +
                                      QStringLiteral(".html"));
}

} // namespace vesk
