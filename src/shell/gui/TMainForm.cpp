/*
 * Main window that wires its widgets to the shared DeviceContext and runs device work on a
 * LinkWorker thread. Most actions take one of two paths. runOperation locks the window, and
 * optionally a unit window, through a counted property, posts the work with a snapshot of the
 * option boxes, and unlocks in the completion callback. whenIdle defers list, file and dialog work
 * until the worker has no job. Core notifications from the link thread reach the widgets by queued
 * calls that carry copies (the adapter view) or by a blocking call (the unit list). Closing takes
 * two passes: device work first, then finishClosing closes for real.
 */
#include "shell/gui/TMainForm.h"

#include "base/HelpPath.h"
#include "base/ProgramVersion.h"
#include "controllers/AccessLogCsv.h"
#include "controllers/gui/TVyberZvukuForm.h"
#include "link/UnitTypes.h"
#include "session/gui/LinkWorker.h"
#include "session/gui/UnitWindowRegistry.h"
#include "shell/CardListFile.h"
#include "shell/ShellOperations.h"
#include "shell/gui/TAboutForm.h"
#include "shell/gui/TAddForm.h"
#include "ui_TMainForm.h"
#include "unitlist/UnitListFile.h"
#include "unitlist/UnitTypeRegistry.h"
#include "widgets/gui/FileDialogs.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/SecondaryWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

namespace vesk {

namespace {

// Period of the adapter-list poll; each tick posts a listing job unless DeviceListTimerTimer skips
// it.
constexpr int kDeviceListIntervalMs = 1000;
// Dynamic property that holds a per-window lock count, so overlapping locks enable the window only
// after the last unlock.
constexpr char kLocksProperty[] = "linkOperationLocks";

QString notAvailableText() {
    return QStringLiteral("Tato funkce zatím není k dispozici.");
}

} // namespace

TMainForm::TMainForm(Clock& clock, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TMainForm>()), runner_(execDialogRunner()),
      hooks_(programMainWindowHooks()) {
    ui_->setupUi(this);
    setMainWindow(this);
    // The interaction and the worker are Qt children of this window; context_ is owned separately
    // so the destructor can drop it after the worker has stopped.
    interaction_ = new GuiInteraction(this, this);
    // The context keeps the interaction by reference, so interaction_ has to exist first.
    context_ = std::make_unique<DeviceContext>(clock, *interaction_);
    worker_ = new LinkWorker(this);
    addForm_ = new TAddForm(this);
    // Created now so that the density rescale reaches it.
    interaction_->credentialsForm();

    // Filter order matters: OpenButtonClick treats any filter after the first as a card list, and
    // SaveBtnClick chooses by index 0, 1 or 2.
    OpenDialog1 =
        makeFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen,
                       {QStringLiteral("Seznam jednotek (*.seznam)"), QStringLiteral("Seznam karet (*.csv)")},
                       QStringLiteral("seznam"));
    SaveDialog1 =
        makeFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave,
                       {QStringLiteral("Seznam jednotek (*.seznam)"), QStringLiteral("Seznam karet (*.csv)"),
                        QStringLiteral("Výpis přístupů (*.csv)")},
                       QStringLiteral("seznam"));

    // Not started here; start() posts the first listing and then starts the timer.
    DeviceListTimer = new QTimer(this);
    DeviceListTimer->setObjectName(QStringLiteral("DeviceListTimer"));
    DeviceListTimer->setInterval(kDeviceListIntervalMs);

    // Both need context_ and interaction_ to exist; FormCreate also shows the context's current
    // access level.
    connectControls();
    FormCreate();
}

TMainForm::~TMainForm() {
    // Stopped first so that no tick posts new work while the worker drains.
    DeviceListTimer->stop();
    // Jobs use the context and the windows: let them end before either goes.
    worker_->waitUntilIdle();
    // Deleted by hand because Qt's child deletion happens only in the base destructor, after
    // members such as context_ are already gone.
    delete worker_;
    worker_ = nullptr;
    // Unit windows are deleted explicitly as well, before the context whose units they show.
    for (auto& [type, window] : unitWindows_)
        delete &window->widget();
    unitWindows_.clear();
    context_.reset();
    // FormDestroy: the sound chooser lets go of the library before it is shut down.
    TVyberZvukuForm::setAudio(nullptr, nullptr);
    audio_.shutdown();
    // Cleared only when this window is still the registered main window.
    if (mainWindow() == this)
        setMainWindow(nullptr);
}

void TMainForm::connectControls() {
    Ui::TMainForm& u = *ui_;
    connect(DeviceListTimer, &QTimer::timeout, this, &TMainForm::DeviceListTimerTimer);
    connect(u.DeviceSelect, &QComboBox::activated, this, &TMainForm::DeviceSelectChange);
    connect(u.ProhledatBtn, &QPushButton::clicked, this, &TMainForm::ProhledatBtnClick);
    connect(u.PostupneCistMI, &QAction::triggered, this, &TMainForm::PostupneCistMIClick);
    connect(u.RychleProhledatMI, &QAction::triggered, this, &TMainForm::RychleProhledatMIClick);
    connect(u.RychlePruhledatCistMI, &QAction::triggered, this, &TMainForm::RychlePruhledatCistMIClick);
    connect(u.PrecistMI, &QAction::triggered, this, &TMainForm::PrecistMIClick);
    connect(u.Vypis, &QListWidget::itemClicked, this, &TMainForm::VypisClick);
    // Activation (Enter or double-click) opens the unit the same way a click does.
    connect(u.Vypis, &QListWidget::itemActivated, this, &TMainForm::VypisClick);
    connect(u.OpenButton, &QPushButton::clicked, this, &TMainForm::OpenButtonClick);
    connect(u.OtevritMI, &QAction::triggered, this, &TMainForm::OpenButtonClick);
    connect(u.SaveBtn, &QPushButton::clicked, this, &TMainForm::SaveBtnClick);
    connect(u.UlozitMI, &QAction::triggered, this, &TMainForm::SaveBtnClick);
    connect(u.AddBtn, &QPushButton::clicked, this, &TMainForm::AddBtnClick);
    connect(u.RemoveBtn, &QPushButton::clicked, this, &TMainForm::RemoveBtnClick);
    connect(u.ZapsatBtn, &QPushButton::clicked, this, &TMainForm::ZapsatBtnClick);
    connect(u.ZapsatMI, &QAction::triggered, this, &TMainForm::ZapsatBtnClick);
    connect(u.PristupBtn, &QPushButton::clicked, this, &TMainForm::PristupBtnClick);
    connect(u.KonecKonfBtn, &QPushButton::clicked, this, &TMainForm::KonecKonfBtnClick);
    connect(u.FirmwareBtn, &QPushButton::clicked, this, &TMainForm::FirmwareBtnClick);
    connect(u.FirmwareMI, &QAction::triggered, this, &TMainForm::FirmwareBtnClick);
    connect(u.NastaveniHWBtn, &QPushButton::clicked, this, &TMainForm::NastaveniHWBtnClick);
    connect(u.NastaveniHWMI, &QAction::triggered, this, &TMainForm::NastaveniHWBtnClick);
    connect(u.HelpBtn, &QPushButton::clicked, this, &TMainForm::HelpBtnClick);
    connect(u.NapovedaMI, &QAction::triggered, this, &TMainForm::HelpBtnClick);
    connect(u.ZmenyProgMI, &QAction::triggered, this, &TMainForm::ZmenyProgMIClick);
    connect(u.OProgramuMI, &QAction::triggered, this, &TMainForm::OProgramuMIClick);
    connect(u.KonecBtn, &QPushButton::clicked, this, &TMainForm::KonecBtnClick);
    connect(u.UkoncitMI, &QAction::triggered, this, &TMainForm::KonecBtnClick);

    connect(interaction_, &GuiInteraction::infoTextUpdated, u.InfoLabel, &QLabel::setText);
    connect(interaction_, &GuiInteraction::accessLevelUpdated, this, &TMainForm::showAccessLevel);
    // The list is read while the operation that changed it waits, so it cannot change under the
    // redraw.
    connect(
        interaction_, &GuiInteraction::unitListUpdated, this,
        [this] {
            // With a DirectConnection this runs on the emitting thread. From the link thread, the
            // blocking call redraws on the GUI thread while the emitter waits. From the GUI thread
            // it redraws at once, since a blocking queued call to its own thread would deadlock.
            if (QThread::currentThread() == thread())
                refreshUnitList();
            else
                QMetaObject::invokeMethod(this, &TMainForm::refreshUnitList, Qt::BlockingQueuedConnection);
        },
        Qt::DirectConnection);

    // The adapter list lives in the core and changes on the link thread; the window shows copies.
    DeviceSelection& devices = context_->devices;
    // Runs on the link thread: the view is copied there and applied later on the GUI thread, so
    // the widgets never read the core's list directly.
    devices.changed = [this, &devices] {
        DeviceView view{devices.items(), devices.selectedIndex(), devices.timerEnabled(), devices.infoText()};
        QMetaObject::invokeMethod(
            this, [this, view] { applyDeviceView(view); }, Qt::QueuedConnection);
    };
    // The core's request to disable or enable windows maps onto the same counted lock as
    // operations, so one disable followed by one enable cancels out.
    devices.platform.setWindowsEnabled = [this](bool enabled) {
        QMetaObject::invokeMethod(
            this, [this, enabled] { enabled ? unlockWindow(this) : lockWindow(this); }, Qt::QueuedConnection);
    };
}

void TMainForm::FormCreate() {
    // The link layer's own error boxes stay off: every caller reports its failures itself.
    context_->link.setErrorBoxHandler({});
    // The marker file is looked up relative to the working directory; here it only changes how
    // Label1 looks.
    if (QFileInfo::exists(QStringLiteral("SuperMode.txt"))) {
        QFont font = ui_->Label1->font();
        font.setBold(true);
        ui_->Label1->setFont(font);
        ui_->Label1->setStyleSheet(QStringLiteral("color: red;"));
    }
    ui_->VerLabel->setText(QStringLiteral("Verze SW: ") + programVersion());
    // Shows the starting level; later changes arrive through accessLevelUpdated.
    showAccessLevel(context_->accessLevel());
}

void TMainForm::start() {
    // The Bluetooth start-up adds its adapter item, so it comes before the first listing.
    if (hooks_.bluetoothStartUp)
        worker_->post([this] { hooks_.bluetoothStartUp(*context_); });
    // The first listing is posted at once instead of after a full timer period.
    postDeviceListTick();
    DeviceListTimer->start();
}

void TMainForm::createRemainingForms() {
    // Guarded because OProgramuMIClick may already have created the window.
    if (!aboutForm_)
        aboutForm_ = new TAboutForm(this);
    // Building a unit window costs more than the main window itself, so each is created when it is
    // first wanted; the list already tells which types have one.
    for (const UnitWindowRegistration& r : unitWindowRegistrations())
        if (UnitTypeEntry* entry = UnitTypeRegistry::instance().find(r.type))
            entry->hasWindow = true;
}

QList<QWidget*> TMainForm::startupForms() {
    // The credentials form is in this list because the constructor created it early.
    return {this, addForm_, &interaction_->progressForm(), &interaction_->credentialsForm()};
}

void TMainForm::startAudio(const AudioLibrary::Location& location) {
    audio_.start(*interaction_, location);
    TVyberZvukuForm::setAudio(&audio_, interaction_);
}

void TMainForm::setDialogRunner(DialogRunner runner) {
    // Kept for the window's own dialogs and also handed to the interaction for the dialogs that
    // operations show.
    runner_ = runner;
    interaction_->setDialogRunner(std::move(runner));
}

UnitWindow* TMainForm::unitWindow(int type) {
    // Windows are cached by type; a type without a registration returns nullptr every time and is
    // never cached.
    if (const auto it = unitWindows_.find(type); it != unitWindows_.end())
        return it->second;
    const UnitWindowRegistration* registration = findUnitWindow(type);
    if (!registration)
        return nullptr;
    UnitWindow* window = registration->create(*this, this);
    // Becomes a top-level window while staying a Qt child of the main window.
    window->widget().setWindowFlag(Qt::Window);
    unitWindows_[type] = window;
    return window;
}

ShellOptions TMainForm::options() const {
    const Ui::TMainForm& u = *ui_;
    // Read on the GUI thread when work is posted, so a job sees the boxes as they were when it
    // started.
    ShellOptions o;
    o.search = u.SearchCB->isChecked();
    o.records = u.RecordCB->isChecked();
    o.cards = u.CardCB->isChecked();
    o.config = u.ConfigCB->isChecked();
    o.stopOnError = u.StopCB->isChecked();
    o.autoEnd = u.AutoKonecCB->isChecked();
    return o;
}

std::optional<size_t> TMainForm::selectedUnit() const {
    const int row = ui_->Vypis->currentRow();
    // A current row that is not selected counts as no unit, for example after setCurrentRow(-1).
    if (row < 0 || row >= ui_->Vypis->count() || !ui_->Vypis->item(row)->isSelected())
        return std::nullopt;
    return static_cast<size_t>(row);
}

void TMainForm::refreshUnitList() {
    QListWidget& list = *ui_->Vypis;
    // The row is kept only if it was selected. Example: row 3 selected and 5 lines after the
    // rebuild makes row 3 current again; with 3 lines it is dropped.
    const int row = selectedUnit() ? list.currentRow() : -1;
    // The rebuild emits no list signals, so it cannot trigger the click handlers.
    const QSignalBlocker blocker(list);
    list.clear();
    list.addItems(context_->units.lines());
    if (row >= 0 && row < list.count())
        list.setCurrentRow(row);
}

// ---- the link thread ----

void TMainForm::lockWindow(QWidget* window) {
    // Example: two operations lock, giving a count of 2. The first unlock leaves 1 and the window
    // stays disabled; the second leaves 0 and enables it.
    const int locks = window->property(kLocksProperty).toInt();
    window->setProperty(kLocksProperty, locks + 1);
    window->setEnabled(false);
}

void TMainForm::unlockWindow(QWidget* window) {
    // Clamped at zero so a surplus unlock cannot drive the count negative.
    const int locks = std::max(0, window->property(kLocksProperty).toInt() - 1);
    window->setProperty(kLocksProperty, locks);
    if (locks == 0)
        window->setEnabled(true);
}

void TMainForm::runOperation(QWidget* window, DeviceWork work, Done done) {
    // The snapshot is taken on the GUI thread; the worker writes it into the context just before
    // the work runs.
    const ShellOptions opts = options();
    lockWindow(this);
    // A QPointer, so a unit window deleted meanwhile is skipped on unlock; the main window itself
    // is never locked twice by one operation.
    QPointer<QWidget> other = window != this ? window : nullptr;
    if (other)
        lockWindow(other);
    worker_->post(
        [this, opts, work = std::move(work)] {
            context_->options = opts;
            work(*context_);
        },
        [this, other, done = std::move(done)] {
            // Every way out of an operation leaves the progress window hidden.
            if (interaction_->progress().shown())
                interaction_->progress().hide();
            // Windows are unlocked before done runs, so done finds them enabled again.
            unlockWindow(this);
            if (other)
                unlockWindow(other);
            if (done)
                done();
        });
}

void TMainForm::reshowUnitWindow(size_t index) {
    // The index has to be valid in the unit list; only a visible window of that unit's type is
    // refreshed.
    const auto window = unitWindows_.find(context_->units[index].type);
    if (window != unitWindows_.end() && window->second->widget().isVisible())
        window->second->showUnit(index);
}

void TMainForm::hideUnitWindows() {
    for (const auto& [type, window] : unitWindows_)
        window->widget().hide();
}

void TMainForm::runInBackground(DeviceWork work, Done done) {
    // Like runOperation, but without locking and without hiding the progress window; done goes to
    // the worker unchanged.
    const ShellOptions opts = options();
    worker_->post(
        [this, opts, work = std::move(work)] {
            context_->options = opts;
            work(*context_);
        },
        std::move(done));
}

bool TMainForm::operationRunning() const {
    // Also false once the worker is gone.
    return worker_ && worker_->busy();
}

void TMainForm::whenIdle(Done work) {
    worker_->whenIdle(std::move(work));
}

std::optional<int> TMainForm::chooseSound(QWidget* field, int current) {
    return TVyberZvukuForm::choose(field, current);
}

void TMainForm::runShellOperation(bool (*operation)(DeviceContext&)) {
    runOperation(
        this,
        [operation](DeviceContext& ctx) {
            // Every shell operation starts with error boxes off, whatever an earlier job set.
            ctx.link.setErrorBoxHandler({});
            // The bool result is ignored; the list is redrawn after success or failure alike.
            operation(ctx);
        },
        [this] { refreshUnitList(); });
}

// ---- adapters ----

void TMainForm::DeviceListTimerTimer() {
    // The list is not rebuilt under a running operation or a change of the program state, nor
    // while the core has the timer off.
    if (worker_->busy() || worker_->runningIdleWork() || !deviceTimerEnabled_)
        return;
    // deviceTimerEnabled_ is only the GUI's copy of the core's flag.
    postDeviceListTick();
}

void TMainForm::postDeviceListTick() {
    worker_->post([this] {
        // Checked again on the link thread, because the core's flag may have changed between
        // posting and running.
        if (context_->devices.timerEnabled())
            context_->devices.DeviceListTimerTimer();
    });
}

void TMainForm::DeviceSelectChange(int index) {
    // An adapter choice goes through runOperation so the window stays locked while the core
    // handles it.
    runOperation(this, [index](DeviceContext& ctx) { ctx.devices.DeviceSelectChange(index); });
}

void TMainForm::applyDeviceView(const DeviceView& view) {
    QComboBox& combo = *ui_->DeviceSelect;
    const QSignalBlocker blocker(combo);
    QStringList shown;
    for (int i = 0; i < combo.count(); ++i)
        shown << combo.itemText(i);
    // Rebuilt only when the texts differ, which avoids clearing the combo on every one-second
    // poll.
    if (shown != view.items) {
        combo.clear();
        combo.addItems(view.items);
    }
    // Set even without a rebuild; -1 leaves no item shown.
    combo.setCurrentIndex(view.selected);
    ui_->InfoLabel->setText(view.info);
    // Read by DeviceListTimerTimer on the following ticks.
    deviceTimerEnabled_ = view.timerEnabled;
}

// ---- search, read, write ----

void TMainForm::ProhledatBtnClick() {
    runShellOperation(&Search);
}

void TMainForm::PostupneCistMIClick() {
    runShellOperation(&StepSearchAndRead);
}

void TMainForm::RychleProhledatMIClick() {
    runShellOperation([](DeviceContext& ctx) { return FastSearch(ctx, 1, 255); });
}

void TMainForm::RychlePruhledatCistMIClick() {
    runShellOperation(&FastSearchAndRead);
}

void TMainForm::PrecistMIClick() {
    runShellOperation([](DeviceContext& ctx) { return ReadAllUnits(ctx, true); });
}

void TMainForm::ZapsatBtnClick() {
    runShellOperation(&WriteAllUnits);
}

void TMainForm::KonecKonfBtnClick() {
    runShellOperation(&EndConfigAllUnits);
}

// ---- the unit list ----

void TMainForm::VypisClick() {
    // Deferred until the worker is idle, so the selection and the list are read while no job is
    // changing them.
    whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index || *index >= context_->units.size())
            return;
        // The type is remembered so that open can tell whether the list changed before it ran.
        const int type = context_->units[*index].type;
        auto open = [this, index = *index, type] {
            // open may run only after the before-open hook's link work, when the unit at this
            // index may be gone or different.
            if (index >= context_->units.size() || context_->units[index].type != type)
                return; // the list changed meanwhile
            // Windows of other types are hidden, so at most one unit type's window stays open.
            for (auto& [t, window] : unitWindows_)
                if (t != type)
                    window->widget().hide();
            UnitWindow* window = unitWindow(type);
            if (window) {
                window->showUnit(index);
                window->widget().show();
                window->widget().raise();
                window->widget().activateWindow();
            } else {
                // A type without a registered window gets an information message instead.
                interaction_->showInfo(noWindowText(type));
            }
            // The radio link follows the chosen unit even without its window: the main window's
            // own actions (login, end of configuration) work over it.
            if (hooks_.bluetoothAfterOpenUnit)
                runOperation(
                    window ? &window->widget() : static_cast<QWidget*>(this),
                    [this, index](DeviceContext& ctx) { hooks_.bluetoothAfterOpenUnit(ctx, index); });
        };
        // With the hook, open runs as that operation's done callback on the GUI thread, after the
        // hook's link work.
        if (hooks_.bluetoothBeforeOpenUnit)
            runOperation(
                this,
                [this, index = *index](DeviceContext& ctx) { hooks_.bluetoothBeforeOpenUnit(ctx, index); },
                open);
        else
            open();
    });
}

void TMainForm::AddBtnClick() {
    whenIdle([this] {
        UnitList& units = context_->units;
        const UnitTypeRegistry& registry = UnitTypeRegistry::instance();
        // The proposal is computed afresh each time from the current list and the registry.
        addForm_->prepare(units.smallestFreeId(), registry.addItems());
        runner_(*addForm_);
        // prepare reset the result, so anything but OK leaves the list untouched.
        if (addForm_->result() != QDialog::Accepted)
            return;
        // addByHand decides whether the ID text is usable; the list is redrawn only when a unit
        // was added.
        if (units.addByHand(addForm_->idText(), addForm_->name(), addForm_->typeIndex(), registry))
            refreshUnitList();
    });
}

void TMainForm::RemoveBtnClick() {
    whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        // No selection, or a failed removal, leaves the list and the selection as they are.
        if (!index || !context_->units.remove(*index))
            return;
        // No line stays selected: a second click must not remove the unit that moved up.
        ui_->Vypis->setCurrentRow(-1);
        refreshUnitList();
    });
}

void TMainForm::OpenButtonClick() {
    whenIdle([this] {
        // Reset so a run closed without an answer is not read as the previous run's acceptance.
        OpenDialog1->setResult(QDialog::Rejected);
        runner_(*OpenDialog1);
        if (OpenDialog1->result() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
            return;
        const QString path = OpenDialog1->selectedFiles().constFirst();
        // Filter 2: a card list, into the selected controller's cards.
        if (OpenDialog1->nameFilters().indexOf(OpenDialog1->selectedNameFilter()) > 0) {
            const std::optional<size_t> index = selectedUnit();
            // On success, an open window for that unit shows the loaded cards.
            if (LoadControllerCardList(context_->units, index, path, *interaction_) == FileOutcome::Done)
                reshowUnitWindow(*index);
            return;
        }
        if (loadUnitList(context_->units, path, *interaction_) == FileOutcome::Done) {
            // The selection is cleared because line positions refer to the list that was replaced.
            ui_->Vypis->setCurrentRow(-1);
            refreshUnitList();
        }
    });
}

void TMainForm::SaveBtnClick() {
    whenIdle([this] {
        SaveDialog1->setResult(QDialog::Rejected);
        runner_(*SaveDialog1);
        if (SaveDialog1->result() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
            return;
        const QString path = SaveDialog1->selectedFiles().constFirst();
        // indexOf returns -1 for an unknown filter, which falls through to saving the unit list,
        // the same as index 0.
        const qsizetype filter = SaveDialog1->nameFilters().indexOf(SaveDialog1->selectedNameFilter());
        if (filter == 1) {
            SaveControllerCardList(context_->units, selectedUnit(), path, *interaction_);
            return;
        }
        if (filter == 2) {
            saveAccessLog(path);
            return;
        }
        saveUnitList(context_->units, path, *interaction_);
    });
}

// The selected controller's log as its "Záznamy" page writes it, from what was read into the record.
void TMainForm::saveAccessLog(const QString& path) {
    const std::optional<size_t> index = selectedUnit();
    const UnitList& units = context_->units;
    const UnitTypeEntry* entry =
        index && *index < units.size() ? UnitTypeRegistry::instance().find(units[*index].type) : nullptr;
    if (!entry || !entry->isController()) {
        interaction_->showError(QStringLiteral("Vyberte řadič, jehož záznamy chcete uložit"));
        return;
    }
    const ControllerVersion version =
        entry->controllerVersion == 1 ? ControllerVersion::V1 : ControllerVersion::V2;
    std::vector<AccessRow> rows;
    // Each stored access record becomes one CSV row, in stored order.
    for (const TPristup& p : units[*index].records)
        rows.push_back(AccessRowOf(version, p));
    QSaveFile out(path);
    // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves an
    // existing file intact and shows one error.
    if (!out.open(QIODevice::WriteOnly) || out.write(WriteAccessLogCsv(version, rows)) < 0 || !out.commit())
        interaction_->showError(QStringLiteral("Soubor %1 nelze uložit").arg(path));
}

// ---- other buttons ----

void TMainForm::PristupBtnClick() {
    whenIdle([this] {
        PasswordRequest request;
        // The dialog starts out showing the current password.
        request.password = context_->currentPassword;
        request.showCodeTable = true;
        const std::optional<PasswordReply> reply = interaction_->askPassword(request);
        if (!reply)
            return;
        context_->currentPassword = reply->password;
        // The code table changes only when the reply carries one.
        if (reply->codeTable)
            context_->currentCodeTable = *reply->codeTable;
    });
}

void TMainForm::notAvailableYet() {
    interaction_->showInfo(notAvailableText());
}

void TMainForm::FirmwareBtnClick() {
    // Without an installed hook, the button only shows the not-yet-available message.
    if (hooks_.firmware)
        hooks_.firmware(*this);
    else
        notAvailableYet();
}

void TMainForm::NastaveniHWBtnClick() {
    if (hooks_.hardwareSettings)
        hooks_.hardwareSettings(*this);
    else
        notAvailableYet();
}

void TMainForm::HelpBtnClick() {
    openHelp(*interaction_, QStringLiteral("Help\\ArdelReader.pdf"));
}

void TMainForm::ZmenyProgMIClick() {
    openHelp(*interaction_, QStringLiteral("Help/Changelog.html"));
}

void TMainForm::OProgramuMIClick() {
    if (!aboutForm_)
        aboutForm_ = new TAboutForm(this);
    // Created here if createRemainingForms has not run yet; shown through runner_, so tests can
    // answer it.
    runner_(*aboutForm_);
}

void TMainForm::showAccessLevel(int level) {
    ui_->PristupLabel->setText(DeviceContext::accessLevelText(level));
}

// ---- closing ----

void TMainForm::KonecBtnClick() {
    close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Second pass, reached through finishClosing: the device work is done, so the window really
    // closes.
    if (closing_) {
        event->accept();
        return;
    }
    // Ignored, so the window stays open while the device work runs.
    event->ignore();
    if (worker_->busy()) {
        // Stop what runs (a hidden progress window is the stop signal) and close afterwards.
        if (interaction_->progress().shown())
            interaction_->progress().hide();
        // Retried once the worker is idle; the retry goes through the full close sequence below.
        worker_->whenIdle([this] { close(); });
        return;
    }
    // No adapter listing runs during the close work.
    DeviceListTimer->stop();
    const bool adapterChosen = context_->devices.selectedIndex() >= 0;
    // Asked only when an adapter is chosen and the list has units; otherwise end of configuration
    // is skipped.
    const bool endConfig = adapterChosen && !context_->units.empty() &&
                           interaction_->ask(QStringLiteral("Ukončit přístup?"), Buttons::YesNo,
                                             MessageKind::Information) == Answer::Yes;
    runOperation(
        this,
        [this, endConfig](DeviceContext& ctx) {
            ctx.clock.sleepMs(50);
            if (endConfig)
                EndConfigAllUnits(ctx);
            if (hooks_.bluetoothClose)
                hooks_.bluetoothClose(ctx);
            // The link closes last, after end of configuration and the Bluetooth close hook.
            ctx.link.close();
        },
        [this] { finishClosing(); });
}

void TMainForm::finishClosing() {
    // Set before close() so the re-entered closeEvent accepts at once.
    closing_ = true;
    close();
}

} // namespace vesk
