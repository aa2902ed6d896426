/*
 * Runs the backlight window. Showing it makes sure a link is ready on the link thread and only
 * then starts the 200 ms timer. Each tick queues one proximity reading, and its result updates the
 * gauge back on the GUI thread; hiding the window stops the timer. Edits and trackbars follow each
 * other through percentEdited and barMoved, guarded by syncing_. "Nastavit" pauses the
 * measurement, checks the two time fields, sends the levels, reports a successful write through
 * levelsSet and restarts the timer if the window is still shown.
 */
#include "controllers/ardel1/gui/TPodsvetleniForm.h"

#include "controllers/ardel1/ArdelV1Commands.h"
#include "link/AdapterKinds.h"
#include "link/ArdelV1Protocol.h"
#include "session/DeviceContext.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_TPodsvetleniForm.h"
#include "widgets/gui/DialogRunner.h"
#include "widgets/gui/FormRoutines.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/SecondaryWindow.h"

#include <QPointer>

namespace vesk {

namespace {

constexpr int kMeasurementMs = 200;

const QColor kActiveFore(0, 255, 0);
const QColor kActiveBack(0, 128, 255);
const QColor kRestingFore(128, 128, 128);
const QColor kRestingBack(192, 192, 192);

} // namespace

TPodsvetleniForm::TPodsvetleniForm(UnitWindowHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<Ui::TPodsvetleniForm>()) {
    ui_->setupUi(this);
    setModal(true);
    // The readings lock the main window for a moment each; this window must stay usable.
    keepEnabledWhileOwnerDisabled(*this);
    Ui::TPodsvetleniForm& u = *ui_;
    // The switch-on and switch-off fields are per-cent values (0-100). The measuring time and
    // backlight time take 1-255, which NastavitBtnClick checks with isOK.
    u.ZapnutiEdit->setRange(0, 100);
    u.VypnutiEdit->setRange(0, 100);
    u.DobaEdit->setRange(1, 255);
    u.CasEdit->setRange(1, 255);
    timer_.setInterval(kMeasurementMs);

    connect(&timer_, &QTimer::timeout, this, &TPodsvetleniForm::TimerTimer);
    connect(u.NastavitBtn, &QPushButton::clicked, this, &TPodsvetleniForm::NastavitBtnClick);
    connect(u.BitBtn3, &QPushButton::clicked, this, &TPodsvetleniForm::BitBtn3Click);
    connect(u.BitBtn1, &QPushButton::clicked, this, &TPodsvetleniForm::BitBtn1Click);
    connect(u.ZapnutiEdit, &QLineEdit::textEdited, this,
            [this] { percentEdited(*ui_->ZapnutiEdit, *ui_->ZapnutiTB); });
    connect(u.VypnutiEdit, &QLineEdit::textEdited, this,
            [this] { percentEdited(*ui_->VypnutiEdit, *ui_->VypnutiTB); });
    connect(u.DobaEdit, &QLineEdit::textEdited, this,
            [this] { percentEdited(*ui_->DobaEdit, *ui_->DobaTB); });
    connect(u.ZapnutiTB, &QSlider::valueChanged, this,
            [this] { barMoved(*ui_->ZapnutiTB, *ui_->ZapnutiEdit, true); });
    connect(u.VypnutiTB, &QSlider::valueChanged, this,
            [this] { barMoved(*ui_->VypnutiTB, *ui_->VypnutiEdit, true); });
    connect(u.DobaTB, &QSlider::valueChanged, this,
            [this] { barMoved(*ui_->DobaTB, *ui_->DobaEdit, false); });

    // The window opens with the standard levels and a resting gauge until the first reading
    // arrives.
    BitBtn3Click();
    setGaugeActive(false);
}

TPodsvetleniForm::~TPodsvetleniForm() = default;

void TPodsvetleniForm::percentEdited(TRangeEdit& edit, QSlider& bar) {
    const std::optional<int32_t> v = edit.parsed();
    // Text that does not parse leaves the bar where it is. When syncing_ is set, the edit was
    // changed by barMoved or BitBtn3Click and must not be echoed back.
    if (!v || syncing_)
        return;
    syncing_ = true;
    // The measuring-time bar holds the time itself; the two per-cent bars use the trackbar scale,
    // converted by ProximityPercentToTrackbar.
    bar.setValue(&bar == ui_->DobaTB ? *v : ProximityPercentToTrackbar(*v));
    syncing_ = false;
}

void TPodsvetleniForm::barMoved(QSlider& bar, TRangeEdit& edit, bool percent) {
    if (syncing_)
        return;
    syncing_ = true;
    edit.setValue(percent ? ProximityTrackbarToPercent(bar.value()) : bar.value());
    syncing_ = false;
}

void TPodsvetleniForm::BitBtn3Click() {
    Ui::TPodsvetleniForm& u = *ui_;
    // syncing_ is held across the whole preset so the sliders' valueChanged signals do not write
    // converted values back into the edits just set. CasEdit has no bar.
    syncing_ = true;
    u.VypnutiEdit->setValue(kProximityStandardOffPercent);
    u.ZapnutiEdit->setValue(kProximityStandardOnPercent);
    u.VypnutiTB->setValue(ProximityPercentToTrackbar(kProximityStandardOffPercent));
    u.ZapnutiTB->setValue(ProximityPercentToTrackbar(kProximityStandardOnPercent));
    u.DobaEdit->setValue(kProximityStandardMeasuringTime);
    u.DobaTB->setValue(kProximityStandardMeasuringTime);
    u.CasEdit->setValue(kProximityStandardBacklightTime);
    syncing_ = false;
}

void TPodsvetleniForm::BitBtn1Click() {
    close();
}

void TPodsvetleniForm::setGaugeActive(bool active) {
    gaugeActive_ = active;
    TGauge& g = *ui_->Gauge3D1;
    g.setForeColor(active ? kActiveFore : kRestingFore);
    g.setBackColor(active ? kActiveBack : kRestingBack);
    ui_->StavLabel->setText(active ? QStringLiteral("Měření běží") : QStringLiteral("Měření neběží"));
}

void TPodsvetleniForm::showSample(const std::optional<V1ProximitySample>& sample) {
    if (!sample) {
        setGaugeActive(false);
        return;
    }
    setGaugeActive(true);
    ui_->Gauge3D1->setMaxValue(sample->scale);
    ui_->Gauge3D1->setProgress(sample->value);
}

void TPodsvetleniForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
    // Starts after the base showEvent, so the completion callback's isVisible check sees the
    // window as shown.
    startMeasuring();
}

void TPodsvetleniForm::hideEvent(QHideEvent* event) {
    timer_.stop();
    QDialog::hideEvent(event);
}

// Opens the selected adapter when no link is ready; the timer starts only with a link.
void TPodsvetleniForm::startMeasuring() {
    // The flag is shared between the link-thread job and the GUI-thread completion; the QPointer
    // lets the completion return when the window has been destroyed, or do nothing when it has
    // been hidden since.
    auto ready = std::make_shared<bool>(false);
    QPointer<TPodsvetleniForm> self(this);
    host_.runOperation(
        nullptr,
        [ready](DeviceContext& ctx) {
            *ready = ctx.link.ready() || (ctx.devices.FindHardware() && ctx.link.ready());
        },
        [self, ready] {
            if (!self || !self->isVisible())
                return;
            if (*ready)
                self->timer_.start();
            else
                self->host_.interaction().showError(QStringLiteral("Chyba USB rozhraní"));
        });
}

void TPodsvetleniForm::TimerTimer() {
    // A tick is dropped while the previous reading is pending or another operation runs, so
    // readings never queue up.
    if (measuring_ || host_.operationRunning())
        return;
    measuring_ = true;
    auto sample = std::make_shared<std::optional<V1ProximitySample>>();
    QPointer<TPodsvetleniForm> self(this);
    host_.runOperation(
        nullptr,
        [sample](DeviceContext& ctx) {
            // Reads only on the version 1 USB adapter; on any other adapter the sample stays empty
            // and the gauge goes to rest.
            if (ctx.link.adapterKind() == AdapterArdelV1Usb)
                *sample = ReadV1Proximity(ctx.link);
        },
        [self, sample] {
            if (!self)
                return;
            // Cleared even when the window is hidden, so that later ticks can start a reading
            // again.
            self->measuring_ = false;
            // An inactive timer means the window was hidden or "Nastavit" stopped it, so the late
            // reading is discarded.
            if (self->timer_.isActive())
                self->showSample(*sample);
        });
}

void TPodsvetleniForm::NastavitBtnClick() {
    Ui::TPodsvetleniForm& u = *ui_;
    // The measurement pauses and the gauge rests during the write; the timer only restarts in the
    // completion.
    timer_.stop();
    setGaugeActive(false);
    Interaction& ui = host_.interaction();
    // Only the two time fields are checked; the switch-on and switch-off levels are taken from the
    // trackbar positions, not from the edits.
    for (TRangeEdit* edit : {u.DobaEdit, u.CasEdit}) {
        if (!edit->isOK()) {
            ui.showError(QStringLiteral("Chyba - %1 (1-255)")
                             .arg(edit == u.DobaEdit ? QStringLiteral("Celková doba měření")
                                                     : QStringLiteral("Čas podsvětlení")));
            FocusInvalidControl(*edit);
            return;
        }
    }
    const V1ProximityLevels levels = ProximityLevelsToSend(u.DobaEdit->value(), u.ZapnutiTB->value(),
                                                           u.VypnutiTB->value(), u.CasEdit->value());
    auto done = std::make_shared<bool>(false);
    QPointer<TPodsvetleniForm> self(this);
    host_.runOperation(
        this,
        [levels, done](DeviceContext& ctx) {
            if (EnsureV1Link(ctx))
                *done = SetV1ProximityLevels(ctx.link, ctx.ui, levels);
        },
        [self, levels, done] {
            if (!self)
                return;
            // levelsSet is called only when the controller accepted the levels and a receiver is
            // set.
            if (*done && self->levelsSet)
                self->levelsSet(levels);
            // The measurement resumes only when the window is still shown, whatever the outcome of
            // the write.
            if (self->isVisible())
                self->timer_.start();
        });
}

} // namespace vesk
