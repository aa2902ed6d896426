/*
 * The non-modal window for one version 1 controller. It shows a unit record's settings as page
 * texts, checks the page back into the record, and runs reads, writes, presets, commands and
 * code-table transfers through host_.runOperation. Each operation is split into a work callable
 * that gets the DeviceContext and a follow-up on the form, which shares results through shared_ptr
 * flags and re-checks the form (QPointer) and the index before touching the page. Most buttons
 * first wait for host_.whenIdle, stop the cards page's Auto iButton poll, and take the unit from
 * selectedUnit. The quick preset chains five steps: read, apply to the page, write settings,
 * optionally write cards, write a new code table, then finish and write again.
 */
#include "controllers/ardel1/gui/TArdelForm.h"

#include "cipher/CodeTableFile.h"
#include "controllers/ArdelV1ConfigBlock.h"
#include "controllers/ArdelV1DoorCommand.h"
#include "controllers/ControllerCodeTable.h"
#include "controllers/ControllerCodeTableOverBus.h"
#include "controllers/ControllerTemplates.h"
#include "controllers/ardel1/ArdelV1Commands.h"
#include "controllers/ardel1/ArdelV1Operations.h"
#include "controllers/ardel1/ArdelV1Presets.h"
#include "controllers/ardel1/ArdelV1SettingsFile.h"
#include "controllers/ardel1/gui/ArdelV1CardsPage.h"
#include "controllers/ardel1/gui/TPodsvetleniForm.h"
#include "controllers/gui/ZaznamyPage.h"
#include "link/AdapterKinds.h"
#include "link/ArdelV1Protocol.h"
#include "link/Bus.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "session/UnitIdChange.h"
#include "session/gui/FieldControls.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_TArdelForm.h"
#include "widgets/gui/FileDialogs.h"
#include "widgets/gui/FormRoutines.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/SecondaryWindow.h"

#include <QFileDialog>
#include <QPointer>

namespace vesk {

namespace {

// Four entries, so an AccessSelect index is an access level 0 to 3. showPage clamps to that range,
// and presetFinish fills the combo from a two-bit field of Config1.
const QStringList kAccessLevels = {
    QStringLiteral("Vždy nutná autorizace"),
    QStringLiteral("Lze číst přístupy"),
    QStringLiteral("Lze číst přístupy a měnit karty"),
    QStringLiteral("Úplný přístup"),
};

// The settings a never-read record shows: the unit-list defaults, with the unit's own texts.
TKonfigurace shownSettings(const TSeznamZarizeni& unit) {
    // A DevID of 0 marks a record never read from the controller. Such a record shows the defaults
    // built from its id, name and password instead of its stored, still empty configuration.
    if (unit.config.DevID != 0)
        return unit.config;
    return DefaultV1Settings(unit.id, unit.name, unit.password);
}

// The block transfers stop when the progress window is not shown: it is their cancel signal.
void showProgress(DeviceContext& ctx) {
    ctx.ui.progress().show();
}

// Ends configuration mode on whichever link the work went.
void endConfig(DeviceContext& ctx, int unit) {
    // The USB adapter ends the mode over the link itself; any other adapter addresses the unit on
    // the bus. The int is the unit's id (writeSettings passes units[index].id), not its index in
    // the list.
    if (ctx.link.adapterKind() == AdapterArdelV1Usb)
        EndV1Config(ctx.link);
    else
        ctx.bus.EndConfiguration(unit);
}

// The table the unit's logins use: its own, or the current one for a unit that has none yet.
CodeTable activeTable(const DeviceContext& ctx, const TSeznamZarizeni& unit) {
    return codeTableIsZero(unit) ? ctx.currentCodeTable : unit.codeTable;
}

// What the code-table transfers do when the unit's traffic must be made plain first: the record
// loses "Šifrovat" and is written (read before when asked).
void plainBeforeTable(ControllerCodeTableOverBus& bus, DeviceContext& ctx, size_t index) {
    // The callable captures ctx by reference. That holds because the bus object lives only inside
    // the work callable that installs it. It returns false when a requested read fails or when the
    // write is neither Written nor NumbersOnly.
    bus.switchOff = [&ctx, index](bool readFirst) {
        if (readFirst && !ReadV1Settings(ctx, index))
            return false;
        // Only the V1Coded bit is cleared; every other bit of Config1 keeps its value, and
        // WriteV1Settings then sends the changed record.
        ctx.units[index].config.Config1 &= ~V1Coded;
        const V1SettingsWrite w = WriteV1Settings(ctx, index);
        return w == V1SettingsWrite::Written || w == V1SettingsWrite::NumbersOnly;
    };
}

} // namespace

// The constructor fills the combo boxes and field ranges, makes the four file dialogs, embeds the
// Zaznamy and Karty pages, and connects every button before showing the defaults.
TArdelForm::TArdelForm(UnitWindowHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<Ui::TArdelForm>()), runner_(execDialogRunner()) {
    ui_->setupUi(this);
    // Non-modal, so the host's other windows stay usable while this one is open.
    setModal(false);
    Ui::TArdelForm& u = *ui_;
    u.AccessSelect->addItems(kAccessLevels);
    u.RKCB->addItems(V1PresetNames());
    applyFieldRanges(*this, ArdelV1Fields());
    // The proximity levels depend on each other; the confirmation checks the pair.
    const QString cfgFilter = QString::fromUtf8(kV1SettingsFileFilter);
    const QString cfgSuffix = QString::fromUtf8(kV1SettingsFileSuffix);
    // Both ".cfg" dialogs share one filter and suffix; the code-table pair below also carries its
    // own titles.
    OpenDialog1 = makeFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen, {cfgFilter}, cfgSuffix);
    SaveDialog1 = makeFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave, {cfgFilter}, cfgSuffix);
    const QString tableFilter = QStringLiteral("Kódové tabulky (*.CodeTable)");
    const QString tableSuffix = QString::fromUtf8(kCodeTableSuffix);
    OpenDialog3 = makeFileDialog(this, "OpenDialog3", QFileDialog::AcceptOpen, {tableFilter}, tableSuffix,
                                 QString::fromUtf8(kLoadCodeTableTitle));
    // SaveDialog3 serves both the UlozitK button and the table a quick preset creates.
    SaveDialog3 = makeFileDialog(this, "SaveDialog3", QFileDialog::AcceptSave, {tableFilter}, tableSuffix,
                                 QString::fromUtf8(kSaveCodeTableTitle));

    // The records page gets selectedUnit as its callback, so its operations refuse a missing or
    // non-version-1 unit the same way this form does.
    zaznamy_ = new ZaznamyPage(
        host_, ControllerVersion::V1, [this] { return selectedUnit(); }, u.ZaznamyTab);
    u.ZaznamyPageLayout->addWidget(zaznamy_);

    connect(u.PotvrditCfgBtn, &QPushButton::clicked, this, &TArdelForm::PotvrditCfgBtnClick);
    connect(u.PrecistButton, &QPushButton::clicked, this, &TArdelForm::PrecistButtonClick);
    connect(u.ZapsatButton, &QPushButton::clicked, this, &TArdelForm::ZapsatButtonClick);
    connect(u.VzorCfgBtn, &QPushButton::clicked, this, &TArdelForm::VzorCfgBtnClick);
    connect(u.OtevritButton, &QPushButton::clicked, this, &TArdelForm::OtevritButtonClick);
    connect(u.UlozitButton, &QPushButton::clicked, this, &TArdelForm::UlozitButtonClick);
    connect(u.ProvestR, &QPushButton::clicked, this, &TArdelForm::ProvestRClick);
    connect(u.ExistujeButton, &QPushButton::clicked, this, &TArdelForm::ExistujeButtonClick);
    connect(u.HWIDButton, &QPushButton::clicked, this, &TArdelForm::HWIDButtonClick);
    connect(u.NapovedaR, &QPushButton::clicked, this, &TArdelForm::NapovedaRClick);
    connect(u.NapovedaR2, &QPushButton::clicked, this, &TArdelForm::NapovedaR2Click);
    connect(u.NapovedaP, &QPushButton::clicked, this, &TArdelForm::NapovedaPClick);
    connect(u.sndAutoOpenSB, &QToolButton::clicked, this, &TArdelForm::sndAutoOpenSBClick);
    connect(u.UnlockButton, &QPushButton::clicked, this, &TArdelForm::UnlockButtonClick);
    connect(u.SuperModeBtn, &QPushButton::clicked, this, &TArdelForm::SuperModeBtnClick);
    connect(u.OtevritDvereBtn, &QPushButton::clicked, this, &TArdelForm::OtevritDvereBtnClick);
    connect(u.PodsvetleniBtn, &QPushButton::clicked, this, &TArdelForm::PodsvetleniBtnClick);
    connect(u.SmazatKartyBtn, &QPushButton::clicked, this, &TArdelForm::SmazatKartyBtnClick);
    connect(u.SmazatZaznamyBtn, &QPushButton::clicked, this, &TArdelForm::SmazatZaznamyBtnClick);
    connect(u.VytvoritK, &QPushButton::clicked, this, &TArdelForm::VytvoritKClick);
    connect(u.OtevritK, &QPushButton::clicked, this, &TArdelForm::OtevritKClick);
    connect(u.UlozitK, &QPushButton::clicked, this, &TArdelForm::UlozitKClick);
    connect(u.PrecistK, &QPushButton::clicked, this, &TArdelForm::PrecistKClick);
    connect(u.ZapsatK, &QPushButton::clicked, this, &TArdelForm::ZapsatKClick);

    cardsPage_ = new ArdelV1CardsPage(host, u.KartyTab);
    u.KartyPageLayout->addWidget(cardsPage_);
    // The preset chain and the button handlers reach the cards page only through these two
    // callables.
    takeCardsFromPage_ = [this] { return cardsPage_->takeCards(); };
    stopAutoIButton_ = [this] { cardsPage_->stopAutoIButton(); };

    // Until a unit is shown, the page holds the defaults for id 1 with an empty name and password.
    showPage(V1SettingsTexts(DefaultV1Settings(1, {}, {}), 1));
}

TArdelForm::~TArdelForm() = default;

void TArdelForm::showEvent(QShowEvent* event) {
    // The window is placed before the base class shows it.
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

TPodsvetleniForm& TArdelForm::podsvetleniForm() {
    // The backlight form is made on first use and parented to this form, which owns it from then
    // on.
    if (!podsvetleni_) {
        podsvetleni_ = new TPodsvetleniForm(host_, this);
        // What the controller took goes onto the page; the user still confirms or writes it.
        podsvetleni_->levelsSet = [this](const V1ProximityLevels& l) {
            ui_->PriblizeniEdit->setText(QString::number(l.measuringTime));
            ui_->PriblizeniOnEdit->setText(QString::number(l.onLevel));
            ui_->PriblizeniOffEdit->setText(QString::number(l.offLevel));
            ui_->PodsvetleniEdit->setText(QString::number(l.backlightTime));
        };
    }
    return *podsvetleni_;
}

std::vector<QWidget*> TArdelForm::secondaryWindows() {
    std::vector<QWidget*> windows = cardsPage_->secondaryWindows();
    // Asking for the secondary windows creates the backlight form if it does not exist yet.
    windows.push_back(&podsvetleniForm());
    return windows;
}

// ---- the page -------------------------------------------------------------------------------

V1SettingsInput TArdelForm::pageInput() const {
    // The texts are taken as typed; no parsing or range check happens here. CheckV1Settings does
    // that in PotvrditCfg.
    const Ui::TArdelForm& u = *ui_;
    V1SettingsInput in;
    in.devId = u.DevIDEdit->text();
    in.lockTime = u.CasZamkuEdit->text();
    in.report = u.OznamEdit->text();
    in.undeletable = u.NesmazEdit->text();
    in.autoOpen = u.AutoOpenEdit->text();
    in.autoOpenSound = u.SoundAOEdit->text();
    in.measuringTime = u.PriblizeniEdit->text();
    in.onLevel = u.PriblizeniOnEdit->text();
    in.offLevel = u.PriblizeniOffEdit->text();
    in.backlightTime = u.PodsvetleniEdit->text();
    in.masterMode = u.MasterModeEdit->text();
    in.password = u.HesloEdit->text();
    in.description = u.PopisEdit->text();
    in.reportId = u.OznamIDCB->isChecked();
    in.reportName = u.OznamNameCB->isChecked();
    in.coded = u.CodedCB->isChecked();
    in.openDoor = u.AutoOpenCB->isChecked();
    in.remoteAccess = u.EnableAccessCB->isChecked();
    in.sensorInfo = u.InfoSenzorCB->isChecked();
    // currentIndex is -1 when nothing is selected, which becomes level 0.
    in.accessLevel = std::max(0, u.AccessSelect->currentIndex());
    in.saveId = u.SaveIDCB->isChecked();
    in.saveExternal = u.SaveExtCB->isChecked();
    in.exitInsteadOfIButton = u.OdchodICB->isChecked();
    in.exitInsteadOfRfid = u.OdchodCCB->isChecked();
    return in;
}

void TArdelForm::showPage(const V1SettingsInput& in) {
    Ui::TArdelForm& u = *ui_;
    u.DevIDEdit->setText(in.devId);
    u.CasZamkuEdit->setText(in.lockTime);
    u.OznamEdit->setText(in.report);
    u.NesmazEdit->setText(in.undeletable);
    u.AutoOpenEdit->setText(in.autoOpen);
    u.SoundAOEdit->setText(in.autoOpenSound);
    u.PriblizeniEdit->setText(in.measuringTime);
    u.PriblizeniOnEdit->setText(in.onLevel);
    u.PriblizeniOffEdit->setText(in.offLevel);
    u.PodsvetleniEdit->setText(in.backlightTime);
    u.MasterModeEdit->setText(in.masterMode);
    u.HesloEdit->setText(in.password);
    u.PopisEdit->setText(in.description);
    u.OznamIDCB->setChecked(in.reportId);
    u.OznamNameCB->setChecked(in.reportName);
    u.CodedCB->setChecked(in.coded);
    u.AutoOpenCB->setChecked(in.openDoor);
    u.EnableAccessCB->setChecked(in.remoteAccess);
    u.InfoSenzorCB->setChecked(in.sensorInfo);
    // Out-of-range levels are pinned to the four entries: 5 shows as 3, -1 as 0.
    u.AccessSelect->setCurrentIndex(std::clamp(in.accessLevel, 0, 3));
    u.SaveIDCB->setChecked(in.saveId);
    u.SaveExtCB->setChecked(in.saveExternal);
    u.OdchodICB->setChecked(in.exitInsteadOfIButton);
    u.OdchodCCB->setChecked(in.exitInsteadOfRfid);
}

void TArdelForm::showCaption(const TSeznamZarizeni& unit) {
    setWindowTitle(QStringLiteral("Jednotka Ardel: %1 %2").arg(unit.id).arg(unit.name));
    ui_->NadpisLabel->setText(unitListLine(unit));
    // The capacity shown here is the record's cardCapacity, not a count of cards.
    ui_->MaxKaret->setText(QStringLiteral("Maximum:%1").arg(unit.cardCapacity));
}

void TArdelForm::showUnit(size_t index) {
    // The index is not checked here; every follow-up that calls this checks it against
    // units.size() first.
    const TSeznamZarizeni& unit = host_.context().units[index];
    showCaption(unit);
    // A never-read record shows its defaults, so the page is never filled from an empty
    // configuration.
    showPage(V1SettingsTexts(shownSettings(unit), unit.id));
    cardsPage_->showUnit(index);
    zaznamy_->showUnit(index);
}

std::optional<size_t> TArdelForm::selectedUnit() {
    const std::optional<size_t> index = host_.selectedUnit();
    const UnitList& units = host_.context().units;
    // A missing selection or an index past the end of the list is refused with a message.
    if (!index || *index >= units.size()) {
        host_.interaction().showError(QStringLiteral("Není vybráno žádné zařízení"));
        return std::nullopt;
    }
    if (units[*index].type != UnitArdelV1) {
        // "Potvrdit" must not store a controller's page into another unit.
        host_.interaction().showError(QStringLiteral("Zařízení není typ %1").arg(UnitTypeName(UnitArdelV1)));
        // Besides refusing, the form closes itself when the selected unit is of another type.
        close();
        return std::nullopt;
    }
    return index;
}

bool TArdelForm::askYesNo(const QString& text) {
    // Only a Yes answer counts; closing the question is the same as No.
    return host_.interaction().ask(text, Buttons::YesNo, MessageKind::Information) == Answer::Yes;
}

// Checks the page against the record's shown settings and the whole unit list. On refusal it
// warns, brings the Konfigurace tab forward and focuses the control named in the refusal. On
// success it stores the result into the record and refreshes the list. Writing, copying the
// template and the preset chain all pass through here, so the page is always checked before it
// reaches a controller.
bool TArdelForm::PotvrditCfg() {
    const std::optional<size_t> index = selectedUnit();
    if (!index)
        return false;
    DeviceContext& ctx = host_.context();
    TSeznamZarizeni& unit = ctx.units[*index];
    // The result is a variant: either a refusal with a message and a control's object name, or the
    // new TKonfigurace.
    const auto checked = CheckV1Settings(pageInput(), shownSettings(unit), unit.id, ctx.units);
    if (const auto* refused = std::get_if<V1SettingsRefusal>(&checked)) {
        host_.interaction().showWarning(refused->message);
        // When no child carries the refusal's name, only the warning is shown.
        if (auto* control = findChild<QWidget*>(refused->control)) {
            // The edits sit in group boxes: the page comes forward here, not in the form routine.
            ui_->PageControl1->setCurrentWidget(ui_->KonfiguraceTab);
            control->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    unit.config = std::get<TKonfigurace>(checked);
    host_.refreshUnitList();
    return true;
}

void TArdelForm::PotvrditCfgBtnClick() {
    // The check waits until the host is idle, so it never runs while an operation is still on the
    // link.
    host_.whenIdle([this] { PotvrditCfg(); });
}

// ---- reading and writing --------------------------------------------------------------------

void TArdelForm::PrecistButtonClick() {
    host_.whenIdle([this] {
        stopAutoIButton_();
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        // The flag is shared because the work and the follow-up are separate callables; both
        // copies point at the same bool.
        auto read = std::make_shared<bool>(false);
        // The QPointer becomes null if the form is destroyed before the follow-up runs, and the
        // follow-up then does nothing.
        QPointer<TArdelForm> self(this);
        host_.runOperation(
            this,
            [index = *index, read](DeviceContext& ctx) {
                showProgress(ctx);
                *read = ReadV1Settings(ctx, index);
            },
            [self, index = *index, read] {
                // The page is refilled only when the form still exists, the read succeeded and the
                // index is still inside the list.
                if (self && *read && index < self->host_.context().units.size())
                    self->showUnit(index);
            });
    });
}

// Confirms the page into the record, writes it to the controller, and reports success to `then`. A
// refused page calls `then(false)` at once without any link work; `then` may be empty.
void TArdelForm::writeSettings(size_t index, std::function<void(bool)> then) {
    if (!PotvrditCfg()) {
        if (then)
            then(false);
        return;
    }
    // The outcome starts as Failed, so the follow-up counts it as not written unless the work
    // assigns another value.
    auto outcome = std::make_shared<V1SettingsWrite>(V1SettingsWrite::Failed);
    QPointer<TArdelForm> self(this);
    host_.runOperation(
        this,
        [index, outcome](DeviceContext& ctx) {
            showProgress(ctx);
            *outcome = WriteV1Settings(ctx, index);
            // Said before the configuration mode ends, while the user still looks at the unit.
            if (const QString note = V1SettingsWriteNote(*outcome); !note.isEmpty())
                ctx.ui.showWarning(note);
            // With the autoEnd option set, configuration mode ends only after a successful write;
            // a failed write leaves the mode as it was.
            if (*outcome == V1SettingsWrite::Written || *outcome == V1SettingsWrite::NumbersOnly) {
                if (ctx.options.autoEnd)
                    endConfig(ctx, ctx.units[index].id);
            }
        },
        [self, index, outcome, then] {
            if (!self)
                return;
            // NumbersOnly counts as written here, as in plainBeforeTable, so a preset goes on
            // after such a write.
            const bool written =
                *outcome == V1SettingsWrite::Written || *outcome == V1SettingsWrite::NumbersOnly;
            // Only the list and the caption are refreshed; the page keeps the texts that were
            // written.
            if (index < self->host_.context().units.size()) {
                self->host_.refreshUnitList();
                self->showCaption(self->host_.context().units[index]);
            }
            // `then` is how runPreset chains the next step onto a finished write.
            if (then)
                then(written);
        });
}

void TArdelForm::ZapsatButtonClick() {
    host_.whenIdle([this] {
        stopAutoIButton_();
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        // The adapter is checked before PotvrditCfg, so an unusable adapter never stores the page
        // into the record.
        if (!RequireV1Adapter(host_.context()))
            return;
        writeSettings(*index);
    });
}

// Copies the confirmed settings of the selected unit into the other records in the program only.
// The user is asked first, and an info message appears only when units of another type were
// skipped.
void TArdelForm::VzorCfgBtnClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        if (!askYesNo(
                QStringLiteral("Dojde k přepsání konfigurace ve všech zařízení. Pokračovat ?\r\nZměna je "
                               "pouze v programu pro PC, pro fyzickou změnu je třeba zápis")))
            return;
        if (!PotvrditCfg())
            return;
        // copied and skipped are counts of records; skipped units keep their settings.
        const TemplateCopy copy = CopySettingsTemplate(host_.context().units, *index);
        host_.refreshUnitList();
        if (copy.skipped > 0)
            host_.interaction().showInfo(
                QStringLiteral("Konfigurace zkopírována do %1 zařízení Ardel verze 1.\r\n"
                               "Zařízení jiného typu (%2) zůstala beze změny.")
                    .arg(copy.copied)
                    .arg(copy.skipped));
    });
}

// ---- the ".cfg" file ------------------------------------------------------------------------

void TArdelForm::OtevritButtonClick() {
    // The file is read into a copy of the current page texts, and the page changes only when
    // loading succeeds.
    const std::optional<QString> path = chosenFile(*OpenDialog1, runner_);
    if (!path)
        return;
    V1SettingsInput page = pageInput();
    QString error;
    if (!LoadV1SettingsFile(*path, page, &error)) {
        host_.interaction().showError(error);
        return;
    }
    showPage(page);
}

void TArdelForm::UlozitButtonClick() {
    const std::optional<QString> path = chosenFile(*SaveDialog1, runner_);
    if (!path)
        return;
    QString error;
    // The page texts are saved as they stand, without the checks PotvrditCfg makes.
    if (!SaveV1SettingsFile(*path, pageInput(), &error))
        host_.interaction().showError(
            QStringLiteral("Chyba při ukládání souboru %1\r\n%2").arg(*path, error));
}

// ---- quick configuration --------------------------------------------------------------------

void TArdelForm::ProvestRClick() {
    // The quick configuration needs the configurator adapter and a preset whose name matches the
    // combo text. A locked preset also needs the user's Yes. The controller's settings are read
    // first, and the preset is applied to what was read.
    host_.whenIdle([this] {
        stopAutoIButton_();
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        DeviceContext& ctx = host_.context();
        if (ctx.link.adapterKind() != AdapterConfigurator) {
            host_.interaction().showWarning(QString::fromUtf8(kV1PresetNeedsConfigurator));
            return;
        }
        const V1Preset* preset = FindV1Preset(ui_->RKCB->currentText());
        // A name with no preset ends the click silently.
        if (!preset)
            return;
        if (preset->locked && !askYesNo(QString::fromUtf8(kV1LockedPresetQuestion)))
            return;
        auto read = std::make_shared<bool>(false);
        QPointer<TArdelForm> self(this);
        host_.runOperation(
            this,
            [index = *index, read](DeviceContext& c) {
                showProgress(c);
                *read = ReadV1Settings(c, index);
            },
            [self, index = *index, read, preset] {
                if (self && *read)
                    self->runPreset(index, *preset);
            });
    });
}

// The preset is applied to a copy of the record's configuration and shown on the page.
// writeSettings then confirms the page back into the record, so the preset reaches the record only
// through the page and its checks.
void TArdelForm::runPreset(size_t index, const V1Preset& preset) {
    DeviceContext& ctx = host_.context();
    if (index >= ctx.units.size())
        return;
    TKonfigurace k = ctx.units[index].config;
    const V1PresetPlan plan = ApplyV1Preset(preset, k);
    showCaption(ctx.units[index]);
    showPage(V1SettingsTexts(k, ctx.units[index].id));
    QPointer<TArdelForm> self(this);
    writeSettings(index, [self, index, plan, &preset](bool written) {
        // The chain stops when the write failed or the preset needs no new code table.
        if (!self || !written || !plan.needsCodeTable)
            return;
        if (!plan.locked) {
            self->presetCodeTable(index, preset);
            return;
        }
        // Locked: the controller will only open to a card, so one must be among the undeletable.
        if (!self->takeCardsFromPage_())
            return;
        const TSeznamZarizeni& unit = self->host_.context().units[index];
        // The check is made on the record's cards and its Nesmazatelnych count, which the write
        // just stored.
        if (!HasV1MasterAmongUndeletable(unit.cards, unit.config.Nesmazatelnych)) {
            self->host_.interaction().showError(QString::fromUtf8(kV1NoMasterCard));
            return;
        }
        // A locked preset writes the cards before the table, so the card that can still open the
        // controller is in it before the new table takes effect.
        auto cardsWritten = std::make_shared<bool>(false);
        self->host_.runOperation(
            self,
            [index, cardsWritten](DeviceContext& c) {
                showProgress(c);
                *cardsWritten = WriteV1Cards(c, index);
            },
            [self, index, cardsWritten, &preset] {
                if (self && *cardsWritten)
                    self->presetCodeTable(index, preset);
            });
    });
}

// A new table, saved by the user, written into the controller; the record takes it only once the
// controller has it, because the logins until then need the old one.
void TArdelForm::presetCodeTable(size_t index, const V1Preset& preset) {
    // A fresh table is made for each run. A cancelled save dialog and a failed save both leave
    // `saved` false, and the question that follows decides whether to go on without a file.
    const CodeTable table = CreateControllerCodeTable();
    bool saved = false;
    if (const std::optional<QString> path = chosenFile(*SaveDialog3, runner_)) {
        QString error;
        saved = SaveControllerCodeTable(*path, table, &error);
        if (!saved)
            host_.interaction().showError(error);
    }
    if (!saved && !askYesNo(QString::fromUtf8(kV1UnsavedTableQuestion)))
        return;
    auto written = std::make_shared<bool>(false);
    QPointer<TArdelForm> self(this);
    host_.runOperation(
        this,
        [index, table, written](DeviceContext& ctx) {
            showProgress(ctx);
            // One bus object per operation; plainBeforeTable gives it the way to switch
            // enciphering off when the transfer asks.
            ControllerCodeTableOverBus bus(ctx, index);
            plainBeforeTable(bus, ctx, index);
            *written = WriteV1ControllerCodeTable(bus, ctx.ui, ctx.link.adapterKind(), table);
            if (*written)
                ctx.units[index].codeTable = table;
        },
        [self, index, written, &preset] {
            if (self && *written)
                self->presetFinish(index, preset);
        });
}

// Applies the preset's final settings to a copy of the configuration. Only the access level,
// CodedCB and EnableAccessCB are copied onto the page, and writeSettings then confirms the whole
// page into the record and writes it.
void TArdelForm::presetFinish(size_t index, const V1Preset& preset) {
    DeviceContext& ctx = host_.context();
    if (index >= ctx.units.size())
        return;
    TKonfigurace k = ctx.units[index].config;
    FinishSecuredV1Preset(preset, k);
    Ui::TArdelForm& u = *ui_;
    // The level sits in two bits above V1AccessShift, so masking with 3 gives an index 0 to 3 for
    // the four entries.
    u.AccessSelect->setCurrentIndex((k.Config1 >> V1AccessShift) & 3);
    u.CodedCB->setChecked(k.Config1 & V1Coded);
    u.EnableAccessCB->setChecked(k.Config1 & V1RemoteAccess);
    writeSettings(index);
}

// ---- the unit -------------------------------------------------------------------------------

void TArdelForm::ExistujeButtonClick() {
    host_.whenIdle([this] {
        stopAutoIButton_();
        if (const std::optional<size_t> index = selectedUnit())
            host_.runOperation(this, [index = *index](DeviceContext& ctx) { CheckV1Existence(ctx, index); });
    });
}

void TArdelForm::HWIDButtonClick() {
    host_.whenIdle([this] {
        stopAutoIButton_();
        const std::optional<size_t> index = selectedUnit();
        bool ok = false;
        // Surrounding spaces are dropped, so " 12 " gives 12. A non-number ends the click
        // silently, but a bad selection still shows its message first.
        const int newId = ui_->DevIDEdit->text().trimmed().toInt(&ok);
        if (!index || !ok)
            return;
        auto moved = std::make_shared<bool>(false);
        QPointer<TArdelForm> self(this);
        host_.runOperation(
            this,
            [index = *index, newId, moved](DeviceContext& ctx) { *moved = ChangeArdelId(ctx, index, newId); },
            [self, index = *index, moved] {
                // The record's DevID followed the unit; the page shows both.
                if (self && *moved && index < self->host_.context().units.size())
                    self->showUnit(index);
            });
    });
}

void TArdelForm::NapovedaRClick() {
    // The help file is named after the selected preset's text.
    openHelp(host_.interaction(), QStringLiteral("Help/%1.html").arg(ui_->RKCB->currentText()));
}

void TArdelForm::NapovedaR2Click() {
    openHelp(host_.interaction(), QStringLiteral("Help/Konfigurace.html"));
}

void TArdelForm::NapovedaPClick() {
    openHelp(host_.interaction(), QStringLiteral("Help/Prikazy.html"));
}

void TArdelForm::sndAutoOpenSBClick() {
    const auto* edit = ui_->SoundAOEdit;
    // The chooser starts from the edit's current value; a cancelled choice leaves the edit
    // unchanged.
    if (const std::optional<int> chosen = host_.chooseSound(ui_->SoundAOEdit, edit->value()))
        ui_->SoundAOEdit->setText(QString::number(*chosen));
}

// ---- commands -------------------------------------------------------------------------------

void TArdelForm::UnlockButtonClick() {
    host_.whenIdle([this] {
        if (!selectedUnit())
            return;
        // The password text is shared between both callables. The follow-up writes it back into
        // HesloEdit, so whatever the work leaves in it shows on the page.
        auto password = std::make_shared<QString>(ui_->HesloEdit->text());
        QPointer<TArdelForm> self(this);
        host_.runOperation(
            this,
            [password](DeviceContext& ctx) {
                // The link is ensured first; only the USB adapter goes on, any other gets a
                // warning and no command.
                if (!EnsureV1Link(ctx))
                    return;
                if (ctx.link.adapterKind() != AdapterArdelV1Usb) {
                    ctx.ui.showWarning(
                        QStringLiteral("Tato funkce je určena jen pro přístup do Ardel pomocí USB"));
                    return;
                }
                UnlockV1WithPrompt(ctx.link, ctx.ui, *password);
            },
            [self, password] {
                if (self)
                    self->ui_->HesloEdit->setText(*password);
            });
    });
}

void TArdelForm::SuperModeBtnClick() {
    host_.whenIdle([this] {
        if (const std::optional<size_t> index = selectedUnit())
            host_.runOperation(this,
                               [index = *index](DeviceContext& ctx) { V1SuperModeCommand(ctx, index); });
    });
}

void TArdelForm::OtevritDvereBtnClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        host_.runOperation(this, [index = *index](DeviceContext& ctx) {
            // Both the link and an adapter suited to version 1 are required before the door
            // command.
            if (!EnsureV1Link(ctx) || !RequireV1Adapter(ctx))
                return;
            if (ctx.link.adapterKind() == AdapterArdelV1Usb) {
                OpenV1Door(ctx.link);
                return;
            }
            const TSeznamZarizeni& unit = ctx.units[index];
            V1DoorCommandOverBus bus(ctx.bus, unit.id);
            // Over the bus, the command logs in with the unit's table, or the current one when the
            // unit has none yet.
            RunV1DoorCommand(bus, ctx.ui, ctx.link.adapterKind(), activeTable(ctx, unit), 1, ctx.loginKey);
        });
    });
}

void TArdelForm::PodsvetleniBtnClick() {
    // Unlike most buttons, this one does not wait for the host to be idle; it checks only the
    // adapter and then runs the backlight form through runner_.
    if (host_.context().link.adapterKind() != AdapterArdelV1Usb) {
        host_.interaction().showWarning(QString::fromUtf8(kProximityNeedsUsb));
        return;
    }
    runner_(podsvetleniForm());
}

void TArdelForm::SmazatKartyBtnClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        // Erasing every card needs a Yes; the question is asked only when a version 1 unit is
        // selected.
        if (!index || !askYesNo(QStringLiteral("Opravdu chcete vymazat všechny karty v jednotce?")))
            return;
        host_.runOperation(this, [index = *index](DeviceContext& ctx) { EraseV1CardsCommand(ctx, index); });
    });
}

// Erasing the records asks no question, unlike erasing the cards.
void TArdelForm::SmazatZaznamyBtnClick() {
    host_.whenIdle([this] {
        if (const std::optional<size_t> index = selectedUnit())
            host_.runOperation(this,
                               [index = *index](DeviceContext& ctx) { EraseV1RecordsCommand(ctx, index); });
    });
}

void TArdelForm::VytvoritKClick() {
    host_.whenIdle([this] {
        if (const std::optional<size_t> index = selectedUnit())
            host_.context().units[*index].codeTable = CreateControllerCodeTable();
    });
}

// The file is chosen before waiting for idle, and the table is loaded straight into the selected
// record. A notice, when the load gives one, is shown as a warning.
void TArdelForm::OtevritKClick() {
    const std::optional<QString> path = chosenFile(*OpenDialog3, runner_);
    if (!path)
        return;
    host_.whenIdle([this, path = *path] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        QString error, notice;
        if (!OpenControllerCodeTable(path, host_.context().units[*index].codeTable, &error, &notice))
            host_.interaction().showError(error);
        else if (!notice.isEmpty())
            host_.interaction().showWarning(notice);
    });
}

void TArdelForm::UlozitKClick() {
    // The record's table is saved as it is, whether or not any controller holds it.
    const std::optional<QString> path = chosenFile(*SaveDialog3, runner_);
    if (!path)
        return;
    host_.whenIdle([this, path = *path] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        QString error;
        if (!SaveControllerCodeTable(path, host_.context().units[*index].codeTable, &error))
            host_.interaction().showError(error);
    });
}

void TArdelForm::PrecistKClick() {
    tableTransfer([](ControllerCodeTableOverBus& bus, DeviceContext& ctx, size_t index) {
        // The read goes into a local table, and the record takes it only when the read succeeds.
        CodeTable table{};
        if (ReadControllerCodeTable(bus, ctx.ui, ControllerVersion::V1, ctx.link.adapterKind(),
                                    ctx.options.autoEnd, table))
            ctx.units[index].codeTable = table;
    });
}

void TArdelForm::ZapsatKClick() {
    tableTransfer([](ControllerCodeTableOverBus& bus, DeviceContext& ctx, size_t index) {
        // The record's table is written and the result is not kept; tableTransfer's follow-up
        // refreshes the page either way.
        WriteV1ControllerCodeTable(bus, ctx.ui, ctx.link.adapterKind(), ctx.units[index].codeTable);
    });
}

// The shared shell of both code-table transfers. It waits for idle, refuses a bad selection, shows
// the progress window, gives the bus its switch-off step and runs the transfer. Afterwards the
// unit is shown again whatever the transfer did, as long as its index is still in the list.
void TArdelForm::tableTransfer(
    std::function<void(ControllerCodeTableOverBus&, DeviceContext&, size_t index)> transfer) {
    host_.whenIdle([this, transfer = std::move(transfer)] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        QPointer<TArdelForm> self(this);
        host_.runOperation(
            this,
            [index = *index, transfer](DeviceContext& ctx) {
                showProgress(ctx);
                ControllerCodeTableOverBus bus(ctx, index);
                plainBeforeTable(bus, ctx, index);
                transfer(bus, ctx, index);
            },
            [self, index = *index] {
                // The question may have switched the enciphering off.
                if (self && index < self->host_.context().units.size())
                    self->showUnit(index);
            });
    });
}

} // namespace vesk
