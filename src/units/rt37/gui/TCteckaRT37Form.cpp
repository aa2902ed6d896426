/*
 * Runs the RT37 reader's window. The field table moves a settings record into the controls and
 * back, while the host supplies the device context, the main list's selection, an idle gate and
 * the operation runner. "Změnit" (takeForm) checks the ID and every field into a copy of the
 * selected unit's record, and stores them only when all checks pass. "Zapsat" runs that same step
 * first, then writes on the link thread to the unit that still answers at its old ID. Reads hand
 * their record back through a shared slot that is shown once the operation ends, and the .Ctecka
 * file saves and loads the designer controls in one section.
 */
#include "units/rt37/gui/TCteckaRT37Form.h"

#include "base/IniFile.h"
#include "link/AdapterKinds.h"
#include "session/DeviceContext.h"
#include "session/UnitIdChange.h"
#include "session/gui/FieldControls.h"
#include "session/gui/UnitWindowActions.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_TCteckaRT37Form.h"
#include "units/rt37/Rt37Fields.h"
#include "units/rt37/Rt37Operations.h"
#include "widgets/gui/FileDialogs.h"
#include "widgets/gui/FormRoutines.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/SecondaryWindow.h"

#include <QFileDialog>

namespace vesk {

namespace {

// The one section of the .Ctecka file; saveToFile and loadFromFile must use the same name, or a
// saved file would load nothing back.
const QString kSection = QStringLiteral("Konfigurace");

} // namespace

TCteckaRT37Form::TCteckaRT37Form(UnitWindowHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<Ui::TCteckaRT37Form>()),
      runner_(execDialogRunner()) {
    ui_->setupUi(this);
    // The window is not modal, so the main list stays usable while it is open, and the list's
    // current selection decides which unit each button acts on.
    setModal(false);
    // Ranges, scales and forms are the field table's; the form only places the controls.
    applyFieldRanges(*this, Rt37Fields());
    // The ID edit gets the RT37 range on top of the field table's ranges; takeForm checks the
    // parsed value against the same range again.
    ui_->IDEdit->setRange(kRt37MinId, kRt37MaxId);
    const QStringList filters{QStringLiteral("Soubory čtečky (*.Ctecka)")};
    OpenDialog1 =
        makeFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen, filters, QStringLiteral("Ctecka"));
    SaveDialog1 =
        makeFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave, filters, QStringLiteral("Ctecka"));

    connect(ui_->ZmenitButton, &QPushButton::clicked, this, &TCteckaRT37Form::ZmenitButtonClick);
    connect(ui_->ReadButton, &QPushButton::clicked, this, &TCteckaRT37Form::ReadButtonClick);
    connect(ui_->WriteButton, &QPushButton::clicked, this, &TCteckaRT37Form::WriteButtonClick);
    connect(ui_->OpenButton, &QPushButton::clicked, this, &TCteckaRT37Form::OpenButtonClick);
    connect(ui_->SaveButton, &QPushButton::clicked, this, &TCteckaRT37Form::SaveButtonClick);
    connect(ui_->ExistButton, &QPushButton::clicked, this, &TCteckaRT37Form::ExistButtonClick);
    connect(ui_->HWIDButton, &QPushButton::clicked, this, &TCteckaRT37Form::HWIDButtonClick);
    connect(ui_->HelpButton, &QPushButton::clicked, this, &TCteckaRT37Form::HelpButtonClick);

    // Starts from a default record, so the controls hold valid values before any unit is shown.
    ShowRt37Record(TCteckaRT37{});
}

TCteckaRT37Form::~TCteckaRT37Form() = default;

void TCteckaRT37Form::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

void TCteckaRT37Form::showUnit(size_t index) {
    // The index is used unchecked, so callers must pass a valid index into the host's unit list.
    const TSeznamZarizeni& unit = host_.context().units[index];
    ui_->NadpisLabel->setText(unitListLine(unit));
    ui_->IDEdit->setValue(unit.id);
    const TCteckaRT37* record = unit.settingsAs<TCteckaRT37>();
    // A unit without an RT37 record shows the defaults rather than the values of the unit shown
    // before.
    ShowRt37Record(record ? *record : TCteckaRT37{});
}

void TCteckaRT37Form::ShowRt37Record(const TCteckaRT37& r) {
    showFields(*this, Rt37Fields(), r);
}

std::optional<size_t> TCteckaRT37Form::selectedUnit() {
    const std::optional<size_t> index = host_.selectedUnit();
    // Only checks that a selection exists. The window stays open, unlike checkedUnit, because
    // reading or checking a unit stores nothing into its record.
    if (const std::optional<QString> refused = Rt37SelectionCheck(host_.context().units, index)) {
        host_.interaction().showError(*refused);
        return std::nullopt;
    }
    return index;
}

std::optional<size_t> TCteckaRT37Form::checkedUnit() {
    const std::optional<size_t> index = host_.selectedUnit();
    // Closing the window on a wrong unit keeps "Změnit" from putting an RT37's controls into
    // another unit type's record.
    if (const std::optional<QString> refused = Rt37UnitCheck(host_.context().units, index)) {
        host_.interaction().showError(*refused);
        close();
        return std::nullopt;
    }
    return index;
}

bool TCteckaRT37Form::takeForm() {
    // Cleared first, so a refused or failed "Změnit" reports changed() as false even after an
    // earlier success.
    changed_ = false;
    const std::optional<size_t> index = checkedUnit();
    if (!index)
        return false;
    Interaction& ui = host_.interaction();
    Ui::TCteckaRT37Form& u = *ui_;
    // parsed() gives nothing for text that is not a number. A number such as 255 parses but fails
    // Rt37IdValid, and focus goes back to the edit.
    const std::optional<int32_t> id = u.IDEdit->parsed();
    if (!id || !Rt37IdValid(*id)) {
        ui.showError(Rt37BadIdText());
        FocusInvalidControl(*u.IDEdit);
        return false;
    }
    TSeznamZarizeni& unit = host_.context().units[*index];
    // Fields are taken into a copy, so a field that fails leaves both the record and the unit's ID
    // untouched. checkedUnit has already made sure the record exists.
    TCteckaRT37 r = *unit.settingsAs<TCteckaRT37>();
    if (!takeFields(*this, Rt37Fields(), ui, r))
        return false;
    // The ID and the record are stored together, and only after every check has passed.
    unit.id = *id;
    *unit.settingsAs<TCteckaRT37>() = r;
    changed_ = true;
    ui_->NadpisLabel->setText(unitListLine(unit));
    // The main list shows the new ID and name at once.
    host_.refreshUnitList();
    return true;
}

void TCteckaRT37Form::ZmenitButtonClick() {
    host_.whenIdle([this] { takeForm(); });
}

void TCteckaRT37Form::ReadButtonClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        auto read = std::make_shared<std::optional<TCteckaRT37>>();
        // The index and the shared result slot are captured by value, so the operation does not
        // depend on the selection after it is queued. The slot stays empty when ReadRt37 fails.
        host_.runOperation(
            this,
            [index = *index, read](DeviceContext& ctx) {
                TCteckaRT37 record;
                if (ReadRt37(ctx, index, record))
                    *read = record;
            },
            [this, read] {
                // Controls change only after a successful read; a failed one leaves on screen what
                // was already there.
                if (*read)
                    ShowRt37Record(**read);
            });
    });
}

void TCteckaRT37Form::WriteButtonClick() {
    host_.whenIdle([this] {
        DeviceContext& ctx = host_.context();
        if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
            return;
        // The unit answers at its old ID until the image with the new one is written.
        const std::optional<size_t> index = host_.selectedUnit();
        // The old ID is taken before takeForm stores the edit's ID into the record, because after
        // that the record only knows the new one. Example: a unit at 5 edited to 7 gives oldId 5,
        // and WriteRt37 addresses 5 with an image that names 7.
        const int oldId = index && *index < ctx.units.size() ? ctx.units[*index].id : 0;
        // A refused "Změnit" stops the write, so the unit only ever receives values that are also
        // in the list. takeForm also fails without a selection, which makes the *index below safe.
        if (!takeForm())
            return;
        host_.runOperation(this, [index = *index, oldId](DeviceContext& c) { WriteRt37(c, index, oldId); });
    });
}

void TCteckaRT37Form::ExistButtonClick() {
    CheckSelectedUnit(
        host_, this, [this] { return selectedUnit(); }, UnitRT37);
}

void TCteckaRT37Form::HWIDButtonClick() {
    ChangeSelectedUnitId(
        host_, this, [this] { return selectedUnit(); }, [this] { return ui_->IDEdit->value(); }, UnitRT37,
        [this] { takeForm(); });
}

void TCteckaRT37Form::HelpButtonClick() {
    openHelp(host_.interaction(), QStringLiteral("Devices/Čtečka RT37.htm"));
}

bool TCteckaRT37Form::saveToFile(const QString& path) {
    Interaction& ui = host_.interaction();
    // Each designer control goes into the single section, keyed by its object name. Kinds that are
    // not kept in files are skipped inside SaveControlToIni.
    IniFile ini;
    for (QWidget* control : designerControls(*this))
        SaveControlToIni(ui, *control, ini, kSection);
    QString error;
    if (!ini.save(path, {}, &error)) {
        ui.showError(QStringLiteral("Chyba při ukládání souboru %1\r\n%2").arg(path, error));
        return false;
    }
    return true;
}

bool TCteckaRT37Form::loadFromFile(const QString& path) {
    Interaction& ui = host_.interaction();
    IniFile ini;
    // A file that cannot be loaded changes no control. A loaded file sets only the controls whose
    // keys it holds; the rest keep their values.
    if (!ini.load(path)) {
        ui.showError(QStringLiteral("Soubor %1 nelze načíst").arg(path));
        return false;
    }
    for (QWidget* control : designerControls(*this))
        LoadControlFromIni(ui, *control, ini, kSection);
    return true;
}

void TCteckaRT37Form::OpenButtonClick() {
    // chosenFile gives nothing on cancel. A runner set by a test can answer the dialog in place of
    // the user.
    if (const std::optional<QString> path = chosenFile(*OpenDialog1, runner_))
        loadFromFile(*path);
}

void TCteckaRT37Form::SaveButtonClick() {
    if (const std::optional<QString> path = chosenFile(*SaveDialog1, runner_))
        saveToFile(*path);
}

} // namespace vesk
