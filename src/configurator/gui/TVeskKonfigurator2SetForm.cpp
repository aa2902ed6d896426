/*
 * A dialog for the configurator's threshold and divider, and the two ways it is opened. Link work
 * goes through runner_, which by default runs at once; each button handler hands its exchange to
 * the runner and updates the widgets only after it returns. NastaveniHWBtnClick opens the window
 * from the main window with the adapter timer stopped. ConfiguratorWindowOfferFor wraps the window
 * as the automatic check's offer and moves to the GUI thread when called from elsewhere.
 */
#include "configurator/gui/TVeskKonfigurator2SetForm.h"

#include "session/DeviceContext.h"
#include "widgets/gui/SecondaryWindow.h"
#include "ui_TVeskKonfigurator2SetForm.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace vesk {

namespace {
LinkRunner immediateRunner() {
    return [](const std::function<void()>& work) { work(); };
}
} // namespace

TVeskKonfigurator2SetForm::TVeskKonfigurator2SetForm(DeviceContext& ctx, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TVeskKonfigurator2SetForm>()), ctx_(ctx),
      runner_(immediateRunner()) {
    ui_->setupUi(this);
    // Index -1 shows no quick choice until the user or a proposal picks one.
    ui_->RychleCB->setCurrentIndex(-1);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &TVeskKonfigurator2SetForm::BitBtn1Click);
    connect(ui_->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->BitBtn3, &QPushButton::clicked, this, &TVeskKonfigurator2SetForm::BitBtn3Click);
    // Only the user's choice applies a quick setting, not the window showing a proposal.
    connect(ui_->RychleCB, &QComboBox::activated, this, &TVeskKonfigurator2SetForm::RychleCBChange);
}

TVeskKonfigurator2SetForm::~TVeskKonfigurator2SetForm() = default;

void TVeskKonfigurator2SetForm::setLinkRunner(LinkRunner runner) {
    // An empty runner is replaced by the immediate one, so runner_ always holds a callable and
    // runOnLink can call it unchecked.
    runner_ = runner ? std::move(runner) : immediateRunner();
}

void TVeskKonfigurator2SetForm::runOnLink(const std::function<void()>& work) {
    runner_(work);
}

void TVeskKonfigurator2SetForm::showSetting(const ComparatorSetting& setting) {
    ui_->RefEdit->setValue(setting.volts());
    ui_->DelickaCB->setCurrentIndex(setting.divider);
}

void TVeskKonfigurator2SetForm::showProposal(const LineProposal& proposal) {
    ui_->RefEdit->setValue(proposal.volts);
    ui_->DelickaCB->setCurrentIndex(proposal.divider);
    ui_->RychleCB->setCurrentIndex(proposal.quickChoice);
}

void TVeskKonfigurator2SetForm::BitBtn1Click() {
    const int divider = ui_->DelickaCB->currentIndex();
    const double volts = ui_->RefEdit->value();
    bool written = false;
    // The widget values are copied before the work is handed over, so the work touches only these
    // copies and ctx_. Capturing by reference holds because the runner returns only when the work
    // is done.
    runOnLink([&] { written = WriteComparatorSetting(ctx_.bus, ctx_.ui, divider, volts); });
    if (written)
        accept();
}

void TVeskKonfigurator2SetForm::BitBtn3Click() {
    std::optional<LineProposal> proposal;
    runOnLink([&] { proposal = AutosetConfiguratorSetting(ctx_.bus, ctx_.ui); });
    if (proposal)
        showProposal(*proposal);
}

void TVeskKonfigurator2SetForm::RychleCBChange(int index) {
    // Any other index, including -1, leaves the fields as they are.
    if (const std::optional<LineProposal> choice = QuickChoice(index)) {
        ui_->RefEdit->setValue(choice->volts);
        ui_->DelickaCB->setCurrentIndex(choice->divider);
    }
}

void TVeskKonfigurator2SetForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

void NastaveniHWBtnClick(DeviceContext& ctx, TVeskKonfigurator2SetForm& form, const DialogRunner& run) {
    std::optional<ComparatorSetting> setting;
    // The form's own runner is used, so this read goes out the same way as the window's own
    // exchanges.
    form.linkRunner()([&] { setting = ConfiguratorSettingForWindow(ctx); });
    if (!setting)
        return;
    ctx.devices.setTimerEnabled(false);
    form.showSetting(*setting);
    form.ui()->RychleCB->setCurrentIndex(-1);
    // The form is reused between openings, so its result is reset; closing without OK then reads
    // as rejected.
    form.setResult(QDialog::Rejected);
    run(form);
    ctx.devices.setTimerEnabled(true);
}

ConfiguratorWindowOffer ConfiguratorWindowOfferFor(TVeskKonfigurator2SetForm& form, DialogRunner run) {
    // QPointer turns null once the form is destroyed, so the offer is checked before showing and
    // again after the modal run.
    QPointer<TVeskKonfigurator2SetForm> window(&form);
    return [window, run = std::move(run)](Bus&, const ConfiguratorLineCheck& check) {
        auto show = [&] {
            if (!window)
                return;
            // The caller's thread waits for the window, so the window's own exchanges go out
            // from here rather than to that thread.
            const LinkRunner previous = window->linkRunner();
            // The link thread is blocked for the whole run, so the window's exchanges run directly
            // on the GUI thread here. The previous runner is restored afterwards if the window
            // still exists.
            window->setLinkRunner({});
            window->showSetting(check.current);
            window->ui()->RychleCB->setCurrentIndex(-1);
            if (check.proposal)
                window->showProposal(*check.proposal);
            window->setResult(QDialog::Rejected);
            run(*window);
            if (window)
                window->setLinkRunner(previous);
        };
        if (!window)
            return;
        // From another thread, BlockingQueuedConnection makes the caller wait until show has
        // finished. On the window's own thread it is called directly, because a blocking queued
        // call there would wait on itself.
        if (QThread::currentThread() == window->thread())
            show();
        else
            QMetaObject::invokeMethod(window.data(), show, Qt::BlockingQueuedConnection);
    };
}

} // namespace vesk
