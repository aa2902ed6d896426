/*
 * Window that edits an RFID reader's settings record and talks to the reader. showUnit and
 * ShowRfidRecord fill the controls from the unit list. takeFields checks the controls in window
 * order, and TakeRfidForm stores the result into the selected unit. Read, Write and Přístup copy
 * what they need on the window side, run a worker on the link thread through host_.runOperation,
 * and update the window's login level, key and password in a completion step. The context's
 * currentCodeTable is the one code table they all share: ShowRfidRecord sets it, and TakeRfidForm,
 * the table buttons and the file save read it.
 */
#include "readers/rfid/gui/TCteckaRFIDForm.h"

#include "base/FieldParsers.h"
#include "base/IniFile.h"
#include "cipher/CodeTableFile.h"
#include "link/AdapterKinds.h"
#include "readers/ReaderItems.h"
#include "readers/ReaderText.h"
#include "readers/ReaderUnits.h"
#include "readers/gui/ReaderWindowUnits.h"
#include "readers/rfid/RfidFields.h"
#include "readers/rfid/RfidItems.h"
#include "readers/rfid/RfidOperations.h"
#include "session/DeviceContext.h"
#include "session/UnitIdChange.h"
#include "session/gui/FieldControls.h"
#include "session/gui/UnitWindowActions.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_TCteckaRFIDForm.h"
#include "widgets/gui/FileDialogs.h"
#include "widgets/gui/FormRoutines.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/SecondaryWindow.h"

#include <QFileDialog>
#include <QMessageBox>

#include <algorithm>

namespace vesk {

namespace {

// Section and key under which saveToFile adds the code table as text, beside the controls that
// SaveFormToIni writes.
const QString kReaderSection = QStringLiteral("Ctecka");
const QString kCodeTableKey = QStringLiteral("CodeTable");

// The checks of "Změnit" in the window's order, each a number field of the table by its key.
const QStringList kTimingChecks = {
    QStringLiteral("Oznamovat"), QStringLiteral("ZapomenutiKarty"), QStringLiteral("CasRele"),
    QStringLiteral("AutoOpen"),  QStringLiteral("DefaultLED"),
};
const QStringList kSoundChecks = {
    QStringLiteral("sndOpen"),       QStringLiteral("sndDenied"), QStringLiteral("sndAutoOpen"),
    QStringLiteral("PeriodaCtecky"), QStringLiteral("JasLED"),    QStringLiteral("HavarieDevice"),
};
const QStringList kCodeChecks = {
    QStringLiteral("Nahrada"),      QStringLiteral("ZmenaDelky"),      QStringLiteral("Sifrovani"),
    QStringLiteral("PristupZamku"), QStringLiteral("ZpravaZJednotky"),
};
const QStringList kOpenByteChecks = {
    QStringLiteral("OpenByteID"),
    QStringLiteral("OpenByteValue"),
    QStringLiteral("SifrovaneOtev"),
};

// k indexes an array of eight edits, so it must stay below eight; every caller loops up to
// kRfidOpeners.
TRangeEdit* deviceEdit(Ui::TCteckaRFIDForm& u, int k) {
    TRangeEdit* edits[] = {u.ZarizeniEdit1, u.ZarizeniEdit2, u.ZarizeniEdit3, u.ZarizeniEdit4,
                           u.ZarizeniEdit5, u.ZarizeniEdit6, u.ZarizeniEdit7, u.ZarizeniEdit8};
    return edits[k];
}
QComboBox* commandCombo(Ui::TCteckaRFIDForm& u, int k) {
    QComboBox* combos[] = {u.PrikazCB1, u.PrikazCB2, u.PrikazCB3, u.PrikazCB4,
                           u.PrikazCB5, u.PrikazCB6, u.PrikazCB7, u.PrikazCB8};
    return combos[k];
}

// What "Přečíst" brings back to the window.
struct RfidReadResult {
    std::optional<TCteckaRFID> record;
    ReaderAccess access;
};

} // namespace

TCteckaRFIDForm::TCteckaRFIDForm(UnitWindowHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<Ui::TCteckaRFIDForm>()),
      runner_(execDialogRunner()) {
    // The combos are filled and the field ranges applied before ShowRfidRecord runs, so
    // SetComboValue and setValue find their items and limits.
    ui_->setupUi(this);
    setModal(false);
    const QString readerFilter = QStringLiteral("Soubory čtečky (*.Ctecka)");
    const QString readerSuffix = QStringLiteral("Ctecka");
    OpenDialog1 = makeFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen, {readerFilter}, readerSuffix);
    SaveDialog1 = makeFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave, {readerFilter}, readerSuffix);
    const QString tableFilter = QString::fromUtf8(kCodeTableFilter);
    OpenDialog2 = makeFileDialog(this, "OpenDialog2", QFileDialog::AcceptOpen, {tableFilter},
                                 QString::fromUtf8(kCodeTableSuffix), QString::fromUtf8(kLoadCodeTableTitle));
    SaveDialog2 = makeFileDialog(this, "SaveDialog2", QFileDialog::AcceptSave, {tableFilter},
                                 QString::fromUtf8(kCodeTableSuffix), QString::fromUtf8(kSaveCodeTableTitle));

    Ui::TCteckaRFIDForm& u = *ui_;
    u.ZpravaZJednotkyCB->addItems(ItemTexts(MessageTypeItems()));
    u.PristupZamkuCB->addItems(LockAccessItems());
    u.NahradaCB->addItems(ItemTexts(ReaderCardTypeItems()));
    u.SifrovaniCB->addItems(BusCipherItems());
    u.DefaultLEDCB->addItems(ItemTexts(ReaderLedItems()));
    // Every opener row's command combo gets the same item list.
    for (int k = 0; k < static_cast<int>(kRfidOpeners); ++k)
        commandCombo(u, k)->addItems(RfidOpenerCommandItems());
    applyFieldRanges(*this, RfidFields());
    u.IDEdit->setRange(UnitList::kMinId, UnitList::kMaxId);

    connect(u.OpenButton, &QPushButton::clicked, this, &TCteckaRFIDForm::OpenButtonClick);
    connect(u.SaveButton, &QPushButton::clicked, this, &TCteckaRFIDForm::SaveButtonClick);
    connect(u.ReadButton, &QPushButton::clicked, this, &TCteckaRFIDForm::ReadButtonClick);
    connect(u.WriteButton, &QPushButton::clicked, this, &TCteckaRFIDForm::WriteButtonClick);
    connect(u.ZmenitButton, &QPushButton::clicked, this, &TCteckaRFIDForm::ZmenitButtonClick);
    connect(u.ExistButton, &QPushButton::clicked, this, &TCteckaRFIDForm::ExistButtonClick);
    connect(u.HWIDButton, &QPushButton::clicked, this, &TCteckaRFIDForm::HWIDButtonClick);
    connect(u.HelpButton, &QPushButton::clicked, this, &TCteckaRFIDForm::HelpButtonClick);
    connect(u.LoadSTBtn, &QPushButton::clicked, this, &TCteckaRFIDForm::LoadSTBtnClick);
    connect(u.SaveSTBtn, &QPushButton::clicked, this, &TCteckaRFIDForm::SaveSTBtnClick);
    connect(u.PristupBtn, &QPushButton::clicked, this, &TCteckaRFIDForm::PristupBtnClick);
    connect(u.sndAutoOpenSB, &QToolButton::clicked, this, &TCteckaRFIDForm::sndAutoOpenSBClick);
    connect(u.SpeedButton1, &QToolButton::clicked, this, &TCteckaRFIDForm::SpeedButton1Click);
    connect(u.SpeedButton2, &QToolButton::clicked, this, &TCteckaRFIDForm::SpeedButton2Click);

    // Showing a default record also resets the context's current code table to that record's
    // table.
    ShowRfidRecord(TCteckaRFID{});
}

TCteckaRFIDForm::~TCteckaRFIDForm() = default;

void TCteckaRFIDForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

void TCteckaRFIDForm::showUnit(size_t index) {
    const TSeznamZarizeni& unit = host_.context().units[index];
    ui_->NadpisLabel->setText(unitListLine(unit));
    ui_->IDEdit->setValue(unit.id);
    // settingsAs gives null when the unit holds no RFID record; the defaults are shown then.
    const TCteckaRFID* record = unit.settingsAs<TCteckaRFID>();
    ShowRfidRecord(record ? *record : TCteckaRFID{});
    // The unit record owns the name and the password; a record not yet read from the reader holds
    // defaults, which "Změnit" would otherwise put over what the list knows.
    ui_->PopisEdit->setText(unit.name);
    // Runs after ShowRfidRecord, so these two values overwrite the ones it took from the settings
    // record.
    ui_->HesloEdit->setText(unit.password);
}

void TCteckaRFIDForm::ShowRfidRecord(const TCteckaRFID& r) {
    Ui::TCteckaRFIDForm& u = *ui_;
    // showFields covers the table's plain fields; the lists, the messages and the opener rows need
    // their own text conversions below.
    showFields(*this, RfidFields(), r);
    u.UsporadaniEdit->setText(SignedListText(r.Usporadani));
    u.ZmenaLEDEdit->setText(UnsignedListText(r.ZmenaLED));
    u.ZpravaOtevreniEdit->setText(MessageToText(r.ZpravaOtevreni));
    u.ZpravaZavreniEdit->setText(MessageToText(r.ZpravaZavreni));
    for (int k = 0; k < static_cast<int>(kRfidOpeners); ++k) {
        deviceEdit(u, k)->setValue(r.OteviraniZarizeni[static_cast<size_t>(k)]);
        SetComboValue(*commandCombo(u, k), r.OteviraniPrikazy[static_cast<size_t>(k)]);
    }
    u.HesloEdit->setText(r.Heslo);
    u.PopisEdit->setText(r.Popis);
    // Every record shown replaces the shared table, so a later "Změnit" or file save uses this
    // record's table.
    host_.context().currentCodeTable = r.CodeTable;
}

std::optional<size_t> TCteckaRFIDForm::selectedUnit() {
    return SelectedReaderUnit(host_);
}

std::optional<size_t> TCteckaRFIDForm::checkedUnit() {
    return CheckedReaderUnit(host_, *this, UnitRfidReader);
}

bool TCteckaRFIDForm::failAt(QWidget& control, const QString& text) {
    return RefuseControl(host_.interaction(), control, text);
}

// Every check in the order of the window; the first bad value stops it.
bool TCteckaRFIDForm::takeFields(TCteckaRFID& r) {
    Interaction& ui = host_.interaction();
    Ui::TCteckaRFIDForm& u = *ui_;
    const FieldTable<TCteckaRFID>& table = RfidFields();
    // Each key must exist in RfidFields, because find's result is dereferenced without a check;
    // the member is written only when the value is valid, and an empty result stops the chain.
    auto number = [&](const QString& key) {
        const auto* f = table.find(key);
        const std::optional<int32_t> v = takeFieldValue(*this, *f, ui, r.*f->member);
        if (v)
            r.*f->member = *v;
        return v.has_value();
    };
    // std::all_of stops at the first refused key, so later controls are neither checked nor copied
    // into r.
    auto numbers = [&](const QStringList& keys) { return std::all_of(keys.begin(), keys.end(), number); };
    auto custom = [&](const QString& key, QLineEdit& control) {
        // setStored parses the text into r and returns the refusal text; on refusal, failAt hands
        // the control and the text to RefuseControl and returns its result.
        if (const std::optional<QString> refused = table.setStored(*table.find(key), control.text(), r))
            return failAt(control, *refused);
        return true;
    };
    if (!numbers(kTimingChecks) || !numbers(kSoundChecks) || !numbers(kCodeChecks) ||
        !custom(QStringLiteral("Usporadani"), *u.UsporadaniEdit))
        return false;
    // Password and description are taken as typed, with no check.
    r.Heslo = u.HesloEdit->text();
    r.Popis = u.PopisEdit->text();
    if (!number(QStringLiteral("Config")))
        return false;
    for (int k = 0; k < static_cast<int>(kRfidOpeners); ++k) {
        int32_t id = 0;
        // Each opener ID goes through its range edit and is then narrowed to one byte for the
        // record.
        if (!CheckRangeEdit(ui, *deviceEdit(u, k), QStringLiteral("Zařízení %1 ID").arg(k + 1), id))
            return false;
        r.OteviraniZarizeni[static_cast<size_t>(k)] = static_cast<uint8_t>(id);
    }
    for (int k = 0; k < static_cast<int>(kRfidOpeners); ++k) {
        int32_t command = 0;
        // Each command must lie in 0..255, so the narrowing to uint8_t below keeps its value.
        if (!ReadComboValue(ui, *commandCombo(u, k), 0, 255, QStringLiteral("Zařízení %1 příkaz").arg(k + 1),
                            command))
            return false;
        r.OteviraniPrikazy[static_cast<size_t>(k)] = static_cast<uint8_t>(command);
    }
    // The chain follows the window's order, so the first bad control in it is the one reported.
    return custom(QStringLiteral("ZpravaOtevreni"), *u.ZpravaOtevreniEdit) &&
           custom(QStringLiteral("ZpravaZavreni"), *u.ZpravaZavreniEdit) && numbers(kOpenByteChecks) &&
           custom(QStringLiteral("ZmenaLED"), *u.ZmenaLEDEdit);
}

bool TCteckaRFIDForm::TakeRfidForm() {
    // Reset first, so that changed() reports false after any refusal below.
    changed_ = false;
    const std::optional<size_t> index = checkedUnit();
    if (!index)
        return false;
    DeviceContext& ctx = host_.context();
    Ui::TCteckaRFIDForm& u = *ui_;
    // 255 is the PC's own address on the bus; no unit may have it.
    if (!u.IDEdit->isOK())
        return failAt(*u.IDEdit, QStringLiteral("Chybně zadané ID (1-254)"));
    // A true result means another unit already uses this ID; focus goes back to the ID edit and
    // nothing is stored.
    if (ctx.units.checkDuplicate(*index, u.IDEdit->value(), host_.interaction())) {
        FocusInvalidControl(*u.IDEdit);
        return false;
    }
    TSeznamZarizeni& unit = ctx.units[*index];
    // Works on a copy, so a refused field leaves the unit's stored record untouched.
    TCteckaRFID r = *unit.settingsAs<TCteckaRFID>();
    if (!takeFields(r))
        return false;
    // The code table comes from the shared context, not from any control.
    r.CodeTable = ctx.currentCodeTable;
    unit.name = r.Popis;
    unit.password = r.Heslo;
    unit.codeTable = r.CodeTable;
    // The unit record's name, password, table and ID are kept equal to the record's copies.
    unit.id = u.IDEdit->value();
    *unit.settingsAs<TCteckaRFID>() = r;
    changed_ = true;
    u.NadpisLabel->setText(unitListLine(unit));
    // Refreshes the list so its line shows the new name and ID.
    host_.refreshUnitList();
    return true;
}

void TCteckaRFIDForm::ZmenitButtonClick() {
    host_.whenIdle([this] { TakeRfidForm(); });
}

void TCteckaRFIDForm::ReadButtonClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        // The password is copied on the window side; the worker gets only copies of it and of the
        // index.
        const QString password = ui_->HesloEdit->text();
        auto read = std::make_shared<RfidReadResult>();
        host_.runOperation(
            this,
            [index = *index, password, read](DeviceContext& ctx) {
                TCteckaRFID record;
                // The record starts out holding the window's current code table before ReadRfid
                // fills it.
                record.CodeTable = ctx.currentCodeTable;
                if (ReadRfid(ctx, index, password, record, &read->access))
                    read->record = record;
            },
            [this, read, password] {
                // The login state is kept whenever the unit granted access, even when the read
                // failed afterwards.
                if (read->access.granted()) {
                    loginLevel_ = read->access.level;
                    loginKey_ = read->access.key;
                    loginPassword_ = password;
                }
                if (read->record) {
                    // This also replaces the password edit and the shared code table with what the
                    // reader sent.
                    ShowRfidRecord(*read->record);
                    // The next login tries the password the reader now holds.
                    loginPassword_ = read->record->Heslo;
                }
            });
    });
}

void TCteckaRFIDForm::WriteButtonClick() {
    host_.whenIdle([this] {
        DeviceContext& ctx = host_.context();
        if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
            return;
        // The reader answers at its old ID until the first block gives it the new one.
        const std::optional<size_t> index = host_.selectedUnit();
        // These values must be taken before TakeRfidForm, which overwrites the unit's id and
        // password with the controls' values.
        const bool listed = index && *index < ctx.units.size();
        const int oldId = listed ? ctx.units[*index].id : 0;
        // Until the window has logged in, the unit record's password is used; for example, a
        // freshly opened window uses the list's password, and after a successful read it uses the
        // reader's.
        const QString last = loginPassword_.isEmpty() && listed ? ctx.units[*index].password : loginPassword_;
        // A refused control stops the action before any bus traffic.
        if (!TakeRfidForm())
            return;
        auto access = std::make_shared<ReaderAccess>();
        host_.runOperation(
            this,
            [index = *index, oldId, last, access](DeviceContext& c) {
                WriteRfid(c, index, oldId, last, access.get());
            },
            [this, access] {
                // Only a granted login replaces the level and key; loginPassword_ is left as it
                // was.
                if (!access->granted())
                    return;
                loginLevel_ = access->level;
                loginKey_ = access->key;
            });
    });
}

void TCteckaRFIDForm::ExistButtonClick() {
    CheckSelectedUnit(
        host_, this, [this] { return selectedUnit(); }, UnitRfidReader);
}

void TCteckaRFIDForm::HWIDButtonClick() {
    ChangeSelectedUnitId(
        host_, this, [this] { return selectedUnit(); }, [this] { return ui_->IDEdit->value(); },
        UnitRfidReader, [this] { TakeRfidForm(); });
}

void TCteckaRFIDForm::HelpButtonClick() {
    const QTabWidget& tabs = *ui_->PageControl1;
    // The page follows the open tab; for example, tab "Konfigurace" opens
    // "CteckaRFID/Konfigurace.html".
    openHelp(host_.interaction(),
             QStringLiteral("CteckaRFID/") + tabs.tabText(tabs.currentIndex()) + QStringLiteral(".html"));
}

void TCteckaRFIDForm::LoadSTBtnClick() {
    // The code table buttons work on the shared current table through the host, using the table
    // dialogs and runner_.
    LoadCurrentCodeTable(host_, *OpenDialog2, runner_);
}

void TCteckaRFIDForm::SaveSTBtnClick() {
    SaveCurrentCodeTable(host_, *SaveDialog2, runner_);
}

void TCteckaRFIDForm::PristupBtnClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        QMessageBox box(
            QMessageBox::Question, QStringLiteral("Zpřístupnit"),
            QStringLiteral("Opravdu chcete vymazat šifrovací tabulku a tím zpřístupnit zařízení?\r\n"
                           "Spojte pomocí jumperu na programovacím konektoru J1 vývody 3 a 4, když "
                           "jsou spojeny, klikněte na ANO"),
            QMessageBox::Yes | QMessageBox::No, this);
        // Escape counts as No, and any answer other than Yes, closing the box included, cancels
        // before the bus command.
        box.setEscapeButton(QMessageBox::No);
        // Through runner_, tests can answer the question instead of a modal exec.
        runner_(box);
        if (box.clickedButton() != box.button(QMessageBox::Yes))
            return;
        host_.runOperation(this, [index = *index](DeviceContext& ctx) { ClearRfidAccess(ctx, index); });
    });
}

void TCteckaRFIDForm::chooseSound(QLineEdit& edit) {
    const auto* range = qobject_cast<TRangeEdit*>(&edit);
    // The chooser starts from the edit's value when it is a TRangeEdit, otherwise from 0; the text
    // changes only when a sound was chosen.
    if (const std::optional<int> chosen = host_.chooseSound(&edit, range ? range->value() : 0))
        edit.setText(QString::number(*chosen));
}

void TCteckaRFIDForm::sndAutoOpenSBClick() {
    chooseSound(*ui_->sndAutoOpenEdit);
}

void TCteckaRFIDForm::SpeedButton1Click() {
    chooseSound(*ui_->sndOpenEdit);
}

void TCteckaRFIDForm::SpeedButton2Click() {
    chooseSound(*ui_->sndDeniedEdit);
}

bool TCteckaRFIDForm::saveToFile(const QString& path) {
    Interaction& ui = host_.interaction();
    IniFile ini;
    // The controls go to the INI first, then the code table is added under its own key.
    SaveFormToIni(ui, *this, ini);
    ini.writeString(kReaderSection, kCodeTableKey, CodeTableToText(host_.context().currentCodeTable));
    QString error;
    IniFile::SaveOptions options;
    // The file is written with owner-only permission.
    options.ownerOnly = true; // the code table
    if (!ini.save(path, options, &error)) {
        ui.showError(QStringLiteral("Chyba při ukládání souboru %1\r\n%2").arg(path, error));
        return false;
    }
    return true;
}

bool TCteckaRFIDForm::loadFromFile(const QString& path) {
    Interaction& ui = host_.interaction();
    IniFile ini;
    if (!ini.load(path)) {
        ui.showError(QStringLiteral("Soubor %1 nelze načíst").arg(path));
        return false;
    }
    LoadFormFromIni(ui, *this, ini);
    const QString table = ini.readString(kReaderSection, kCodeTableKey);
    // A file without the key, or with it empty, keeps the current code table.
    if (!table.isEmpty())
        host_.context().currentCodeTable = CodeTableFromText(table);
    return true;
}

void TCteckaRFIDForm::OpenButtonClick() {
    // The dialog runs at once; only the file work waits for whenIdle, and it gets its own copy of
    // the path.
    if (const std::optional<QString> path = chosenFile(*OpenDialog1, runner_))
        host_.whenIdle([this, path = *path] { loadFromFile(path); });
}

void TCteckaRFIDForm::SaveButtonClick() {
    if (const std::optional<QString> path = chosenFile(*SaveDialog1, runner_))
        host_.whenIdle([this, path = *path] { saveToFile(path); });
}

} // namespace vesk
