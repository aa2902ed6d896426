#include "units/rt37/gui/TCteckaRT37Form.h"

#include "session/DeviceContext.h"
#include "base/IniFile.h"
#include "session/UnitIdChange.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/SecondaryWindow.h"
#include "session/gui/UnitWindowHost.h"
#include "link/AdapterKinds.h"
#include "ui_TCteckaRT37Form.h"
#include "units/rt37/Rt37Operations.h"
#include "base/RangeValue.h"
#include "widgets/gui/FormRoutines.h"

#include <QFileDialog>

#include <array>

namespace vesk {

namespace {

const QString kSection = QStringLiteral("Konfigurace");
constexpr int kLedItems = 8;

struct FlagBox {
    QCheckBox* Ui::TCteckaRT37Form::*box;
    int32_t bit;
};
constexpr std::array<FlagBox, 5> kFlagBoxes{{
    {&Ui::TCteckaRT37Form::AjeVstupCB, Rt37AIsInput},
    {&Ui::TCteckaRT37Form::BjeVstupCB, Rt37BIsInput},
    {&Ui::TCteckaRT37Form::AutoOpenACB, Rt37AutoOpenA},
    {&Ui::TCteckaRT37Form::AutoOpenBCB, Rt37AutoOpenB},
    {&Ui::TCteckaRT37Form::GlobalniKartaCB, Rt37GlobalCard},
}};

QFileDialog* makeFileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("Soubory čtečky (*.Ctecka)"));
    dialog->setDefaultSuffix(QStringLiteral("Ctecka"));
    return dialog;
}

std::optional<QString> chosenFile(QFileDialog& dialog, const DialogRunner& runner) {
    dialog.setResult(QDialog::Rejected);
    runner(dialog);
    if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

TCteckaRT37Form::TCteckaRT37Form(UnitWindowHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<Ui::TCteckaRT37Form>()),
      runner_(execDialogRunner()) {
    ui_->setupUi(this);
    setModal(false);
    OpenDialog1 = makeFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen);
    SaveDialog1 = makeFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave);

    connect(ui_->ZmenitButton, &QPushButton::clicked, this, &TCteckaRT37Form::ZmenitButtonClick);
    connect(ui_->ReadButton, &QPushButton::clicked, this, &TCteckaRT37Form::ReadButtonClick);
    connect(ui_->WriteButton, &QPushButton::clicked, this, &TCteckaRT37Form::WriteButtonClick);
    connect(ui_->OpenButton, &QPushButton::clicked, this, &TCteckaRT37Form::OpenButtonClick);
    connect(ui_->SaveButton, &QPushButton::clicked, this, &TCteckaRT37Form::SaveButtonClick);
    connect(ui_->ExistButton, &QPushButton::clicked, this, &TCteckaRT37Form::ExistButtonClick);
    connect(ui_->HWIDButton, &QPushButton::clicked, this, &TCteckaRT37Form::HWIDButtonClick);
    connect(ui_->HelpButton, &QPushButton::clicked, this, &TCteckaRT37Form::HelpButtonClick);

    ShowRt37Record(TCteckaRT37{});
}

TCteckaRT37Form::~TCteckaRT37Form() = default;

void TCteckaRT37Form::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

void TCteckaRT37Form::showUnit(size_t index) {
    const TSeznamZarizeni& unit = host_.context().units[index];
    ui_->NadpisLabel->setText(unitListLine(unit));
    ui_->IDEdit->setValue(unit.id);
    const TCteckaRT37* record = unit.settingsAs<TCteckaRT37>();
    ShowRt37Record(record ? *record : TCteckaRT37{});
}

void TCteckaRT37Form::ShowRt37Record(const TCteckaRT37& r) {
    Ui::TCteckaRT37Form& u = *ui_;
    u.TargetIDEdit->setValue(r.TargetID);
    u.CasZakmituEdit->setValue(r.CasZakmitu);
    u.AutoOpenEdit->setIntValue(r.AutoOpen);
    u.CasReleEdit->setIntValue(r.CasRele);
    u.sndAutoOpenEdit->setValue(r.sndAutoOpen);
    u.sndOpenEdit->setValue(r.sndOpen);
    if (r.DefaultLED >= 0 && r.DefaultLED < kLedItems) {
        u.DefaultLEDCB->setCurrentIndex(r.DefaultLED);
    } else {
        u.DefaultLEDCB->setCurrentIndex(-1);
        u.DefaultLEDCB->setEditText(formatRangeInt(r.DefaultLED & 0xFF, true, 2));
    }
    for (const FlagBox& f : kFlagBoxes)
        (u.*f.box)->setChecked((r.Config1 & f.bit) != 0);
}

std::optional<size_t> TCteckaRT37Form::selectedUnit() {
    const std::optional<size_t> index = host_.selectedUnit();
    if (!index || *index >= host_.context().units.size()) {
        host_.interaction().showError(
            QStringLiteral("Došlo k neočekávané chybě:MainListBox ztratil vybranou položku"));
        return std::nullopt;
    }
    return index;
}

std::optional<size_t> TCteckaRT37Form::checkedUnit() {
    const std::optional<size_t> index = selectedUnit();
    if (!index) {
        close();
        return std::nullopt;
    }
    const TSeznamZarizeni& unit = host_.context().units[*index];
    if (unit.type != UnitRT37 || !unit.settingsAs<TCteckaRT37>()) {
        host_.interaction().showError(
            QStringLiteral("Došlo k neočekávané chybě:Ztráta pointeru nebo neplatný typ"));
        close();
        return std::nullopt;
    }
    return index;
}

std::optional<int32_t> TCteckaRT37Form::readDefaultLed() {
    QComboBox& combo = *ui_->DefaultLEDCB;
    // An editable box keeps its index while the user types over the item; the text decides.
    const int index = combo.currentIndex();
    if (index >= 0 && combo.itemText(index) == combo.currentText())
        return index;
    const std::optional<int32_t> typed = parseRangeInt(combo.currentText(), true);
    if (!typed || *typed < 0 || *typed > 255) {
        host_.interaction().showError(QStringLiteral("Chybně zadaná výchozí LED (0-255)"));
        combo.setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return typed;
}

bool TCteckaRT37Form::takeForm() {
    changed_ = false;
    const std::optional<size_t> index = checkedUnit();
    if (!index)
        return false;
    Interaction& ui = host_.interaction();
    Ui::TCteckaRT37Form& u = *ui_;
    // 255 is the PC's own address on the bus; no unit may have it.
    if (!u.IDEdit->isOK()) {
        ui.showError(QStringLiteral("Chybně zadané ID (1-254)"));
        FocusInvalidControl(*u.IDEdit);
        return false;
    }
    TCteckaRT37 r;
    if (!CheckRangeEdit(ui, *u.TargetIDEdit, QStringLiteral("Oznamovat"), r.TargetID) ||
        !CheckRangeEdit(ui, *u.CasZakmituEdit, QStringLiteral("Čas zákmitů vstupů"), r.CasZakmitu) ||
        !CheckFloatRangeEdit(ui, *u.AutoOpenEdit, QStringLiteral("Automatické otevření"), r.AutoOpen) ||
        !CheckFloatRangeEdit(ui, *u.CasReleEdit, QStringLiteral("Čas relé"), r.CasRele) ||
        !CheckRangeEdit(ui, *u.sndAutoOpenEdit, QStringLiteral("Zvuk auto otevření"), r.sndAutoOpen) ||
        !CheckRangeEdit(ui, *u.sndOpenEdit, QStringLiteral("Zvuk otevření"), r.sndOpen))
        return false;
    const std::optional<int32_t> led = readDefaultLed();
    if (!led)
        return false;
    r.DefaultLED = *led;
    r.Config1 = 0;
    for (const FlagBox& f : kFlagBoxes)
        if ((u.*f.box)->isChecked())
            r.Config1 |= f.bit;

    TSeznamZarizeni& unit = host_.context().units[*index];
    unit.id = u.IDEdit->value();
    *unit.settingsAs<TCteckaRT37>() = r;
    changed_ = true;
    ui_->NadpisLabel->setText(unitListLine(unit));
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
        host_.runOperation(
            this,
            [index = *index, read](DeviceContext& ctx) {
                TCteckaRT37 record;
                if (ReadRt37(ctx, index, record))
                    *read = record;
            },
            [this, read] {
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
        const int oldId = index && *index < ctx.units.size() ? ctx.units[*index].id : 0;
        if (!takeForm())
            return;
        host_.runOperation(this, [index = *index, oldId](DeviceContext& c) { WriteRt37(c, index, oldId); });
    });
}

void TCteckaRT37Form::ExistButtonClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        const int id = host_.context().units[*index].id;
        host_.runOperation(
            this, [id](DeviceContext& ctx) { ctx.bus.CheckUnit(id, UnitRT37, UnitTypeName(UnitRT37)); });
    });
}

void TCteckaRT37Form::HWIDButtonClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        const int newId = ui_->IDEdit->value();
        auto added = std::make_shared<bool>(false);
        host_.runOperation(
            this,
            [index = *index, newId, added](DeviceContext& ctx) {
                *added = ChangeIdByJumper(ctx, index, newId, UnitRT37);
            },
            [this, added] {
                if (*added)
                    takeForm();
            });
    });
}

void TCteckaRT37Form::HelpButtonClick() {
    openHelp(host_.interaction(), QStringLiteral("Devices/Čtečka RT37.htm"));
}

bool TCteckaRT37Form::saveToFile(const QString& path) {
    Interaction& ui = host_.interaction();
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
    if (!ini.load(path)) {
        ui.showError(QStringLiteral("Soubor %1 nelze načíst").arg(path));
        return false;
    }
    for (QWidget* control : designerControls(*this))
        LoadControlFromIni(ui, *control, ini, kSection);
    return true;
}

void TCteckaRT37Form::OpenButtonClick() {
    if (const std::optional<QString> path = chosenFile(*OpenDialog1, runner_))
        loadFromFile(*path);
}

void TCteckaRT37Form::SaveButtonClick() {
    if (const std::optional<QString> path = chosenFile(*SaveDialog1, runner_))
        saveToFile(*path);
}

} // namespace vesk
