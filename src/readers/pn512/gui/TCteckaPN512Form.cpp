/*
 * Non-modal settings window for one PN512 reader unit. ShowPN512Record puts a TCteckaPN512 record
 * into the controls and remembers it in shown_; takeFields and TakePN512Form check the controls in
 * window order and store the result in the unit held by the shared DeviceContext. Reading and
 * writing the device go through host_.runOperation: a worker lambda fills a shared result, and a
 * finishing lambda updates the window and the login state. Key memos switch between text and hex
 * with the Pn512Text conversions. The permission grid mirrors the bits of O_Povoleni. The whole
 * window can be saved to or loaded from an INI file, with one section per tab title.
 */
#include "readers/pn512/gui/TCteckaPN512Form.h"

#include "base/FieldParsers.h"
#include "base/IniFile.h"
#include "cipher/CodeTableFile.h"
#include "link/AdapterKinds.h"
#include "readers/ReaderUnits.h"
#include "readers/gui/ReaderWindowUnits.h"
#include "readers/pn512/Pn512Fields.h"
#include "readers/pn512/Pn512Items.h"
#include "readers/pn512/Pn512Operations.h"
#include "readers/pn512/Pn512PermissionNames.h"
#include "readers/pn512/Pn512Text.h"
#include "readers/pn512/gui/TCteckaPN512ServisForm.h"
#include "session/DeviceContext.h"
#include "session/UnitIdChange.h"
#include "session/gui/FieldControls.h"
#include "session/gui/UnitWindowActions.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_TCteckaPN512Form.h"
#include "widgets/gui/FileDialogs.h"
#include "widgets/gui/FormRoutines.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/SecondaryWindow.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>

namespace vesk {

namespace {

// Serves as both the tab title compared in PorvovnavaniCipBtnClick and the INI section that holds
// permission names and bits.
const QString kComparisonSection = QStringLiteral("Porovnávání");
const QString kReaderSection = QStringLiteral("Ctecka");
const QString kCodeTableKey = QStringLiteral("CodeTable");
constexpr int kNameColumn = 0;
constexpr int kCheckColumn = 1;
constexpr int kHexItem = 1; // of CardKeyType and PevnaCastType

// One step of "Změnit": a field of the table by its key.
const QStringList kFirstChecks = {
    QStringLiteral("Oznamovat"),  QStringLiteral("TypOznameni"), QStringLiteral("CasRele"),
    QStringLiteral("DefaultLED"), QStringLiteral("sndAutoOpen"), QStringLiteral("sndOpen"),
    QStringLiteral("sndDenied"),  QStringLiteral("Hlasitost"),   QStringLiteral("AutoBeep"),
};
// Checked after the LED order and before Usporadani. The three key lists exist so the
// custom-parsed fields fall between them, which keeps errors reported in the window's order.
const QStringList kSecondChecks = {
    QStringLiteral("Nahrada"),      QStringLiteral("ZmenaDelky"),      QStringLiteral("Sifrovani"),
    QStringLiteral("PristupZamku"), QStringLiteral("ZpravaZJednotky"),
};
// These numbers are checked last, after the opener devices, the commands and AutoOpen.
const QStringList kComparisonChecks = {
    QStringLiteral("CardAddress"),       QStringLiteral("DesfireAppID"),
    QStringLiteral("DesfireFileNo"),     QStringLiteral("AuthenticationScheme"),
    QStringLiteral("AuthenticationKey"), QStringLiteral("KeyNo"),
    QStringLiteral("DelkaDat"),          QStringLiteral("O_Cislo"),
};

// Pairs a check box, held as a member pointer into the generated UI so the table can be constexpr,
// with its bit in Konfigurace[0]. ShowPN512Record and takeFields both walk kOptions, so a box
// added to the table is both shown and saved.
struct OptionBox {
    QCheckBox* Ui::TCteckaPN512Form::*box;
    uint8_t bit;
};
constexpr OptionBox kOptions[] = {
    {&Ui::TCteckaPN512Form::OdeslatIDCB, Pn512OdeslatID},
    {&Ui::TCteckaPN512Form::OdeslatJmenoCB, Pn512OdeslatJmeno},
    {&Ui::TCteckaPN512Form::OverovatIDCB, Pn512OverovatID},
    {&Ui::TCteckaPN512Form::OdeslatIDNameCB, Pn512OdeslatIDName},
    {&Ui::TCteckaPN512Form::OvereniOteviraCB, Pn512OvereniOtevira},
    {&Ui::TCteckaPN512Form::PovolitHavarieCB, Pn512PovolitHavarie},
    {&Ui::TCteckaPN512Form::JednoduchyCipCB, Pn512JednoduchyCip},
};

// Holds the eight device edits in opener order. Callers pass k below kPn512Openers, which must not
// exceed these eight.
TRangeEdit* deviceEdit(Ui::TCteckaPN512Form& u, int k) {
    TRangeEdit* edits[] = {u.ZarizeniEdit1, u.ZarizeniEdit2, u.ZarizeniEdit3, u.ZarizeniEdit4,
                           u.ZarizeniEdit5, u.ZarizeniEdit6, u.ZarizeniEdit7, u.ZarizeniEdit8};
    return edits[k];
}
QComboBox* commandCombo(Ui::TCteckaPN512Form& u, int k) {
    QComboBox* combos[] = {u.PrikazCB1, u.PrikazCB2, u.PrikazCB3, u.PrikazCB4,
                           u.PrikazCB5, u.PrikazCB6, u.PrikazCB7, u.PrikazCB8};
    return combos[k];
}

// A missing item counts as unticked, so a grid with fewer rows reads as cleared bits.
bool ticked(const QTableWidget& grid, int row) {
    const QTableWidgetItem* item = grid.item(row, kCheckColumn);
    return item && item->checkState() == Qt::Checked;
}

void setTicked(QTableWidget& grid, int row, bool on) {
    if (QTableWidgetItem* item = grid.item(row, kCheckColumn))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QString nameAt(const QTableWidget& grid, int row) {
    const QTableWidgetItem* item = grid.item(row, kNameColumn);
    return item ? item->text() : QString();
}

void setName(QTableWidget& grid, int row, const QString& name) {
    if (QTableWidgetItem* item = grid.item(row, kNameColumn))
        item->setText(name);
}

// The permission grids: rows numbered 1..120 in their name column, every row ticked.
void initGrid(QTableWidget& grid) {
    grid.setRowCount(kPn512PermissionRows);
    grid.setColumnCount(2);
    for (int row = 0; row < kPn512PermissionRows; ++row) {
        grid.setItem(row, kNameColumn, new QTableWidgetItem(QString::number(row + 1)));
        auto* check = new QTableWidgetItem;
        // Check items can only be toggled, not edited as text. Name items keep the default flags
        // so permissions can be renamed, and copyName picks those edits up.
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(Qt::Checked);
        grid.setItem(row, kCheckColumn, check);
    }
    grid.horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    grid.setColumnWidth(kCheckColumn, 60);
}

// findText gives -1 for a text not in the list, which clears the selection. The text is then put
// into the edit field, so a value typed earlier still shows on an editable combo.
void setComboText(QComboBox& combo, const QString& text) {
    const int index = combo.findText(text, Qt::MatchExactly);
    combo.setCurrentIndex(index);
    if (index < 0)
        combo.setEditText(text);
}

// What "Přečíst" brings back to the window.
struct Pn512ReadResult {
    std::optional<TCteckaPN512> record;
    ReaderAccess access;
};

} // namespace

TCteckaPN512Form::TCteckaPN512Form(UnitWindowHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<Ui::TCteckaPN512Form>()),
      runner_(execDialogRunner()) {
    ui_->setupUi(this);
    setModal(false);
    const QString readerFilter = QStringLiteral("Soubory čtečky (*.Ctecka)");
    const QString readerSuffix = QStringLiteral("Ctecka");
    // Each open/save pair shares its filter and suffix, so a file saved with one dialog is offered
    // again by the other.
    OpenDialog1 = makeFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen, {readerFilter}, readerSuffix);
    SaveDialog1 = makeFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave, {readerFilter}, readerSuffix);
    const QString tableFilter = QString::fromUtf8(kCodeTableFilter);
    OpenDialog2 = makeFileDialog(this, "OpenDialog2", QFileDialog::AcceptOpen, {tableFilter},
                                 QString::fromUtf8(kCodeTableSuffix), QString::fromUtf8(kLoadCodeTableTitle));
    SaveDialog2 = makeFileDialog(this, "SaveDialog2", QFileDialog::AcceptSave, {tableFilter},
                                 QString::fromUtf8(kCodeTableSuffix), QString::fromUtf8(kSaveCodeTableTitle));
    const QString namesFilter = QStringLiteral("Textový soubor (*.txt)");
    OpenDialog3 = makeFileDialog(this, "OpenDialog3", QFileDialog::AcceptOpen, {namesFilter},
                                 QStringLiteral("txt"), QStringLiteral("Načíst jména povolení"));
    SaveDialog3 = makeFileDialog(this, "SaveDialog3", QFileDialog::AcceptSave, {namesFilter},
                                 QStringLiteral("txt"), QStringLiteral("Uložit jména povolení"));

    Ui::TCteckaPN512Form& u = *ui_;
    u.TypOznameniCB->addItems(NotificationItems());
    u.ZpravaZJednotkyCB->addItems(ItemTexts(MessageTypeItems()));
    u.PristupZamkuCB->addItems(LockAccessItems());
    u.NahradaCB->addItems(ItemTexts(ReaderCardTypeItems()));
    u.SifrovaniCB->addItems(Pn512CipherItems());
    u.DefaultLEDCB->addItems(ItemTexts(ReaderLedItems()));
    u.AuthenticationSchemeCB->addItems(ItemTexts(AuthenticationSchemeItems()));
    u.AuthenticationKeyCB->addItems(KeyTypeItems());
    for (int k = 0; k < static_cast<int>(kPn512Openers); ++k)
        commandCombo(u, k)->addItems(OpenerCommandItems());
    // Ranges come from the same field table that takeFields validates against, so the limits in
    // the controls and the checks agree.
    applyFieldRanges(*this, Pn512Fields());
    // The edit's range alone does not settle validity; TakePN512Form still asks IDEdit->isOK()
    // before using the value.
    u.IDEdit->setRange(UnitList::kMinId, UnitList::kMaxId);
    // An empty edit here means the value has not been read from the reader. ShowPN512Record
    // empties these edits for unknown values, and takeFields keeps the stored value while they
    // stay empty.
    u.ZmenaLEDEdit->setPlaceholderText(QStringLiteral("nenačteno"));
    u.AutoOpenEdit->setPlaceholderText(QStringLiteral("nenačteno"));
    initGrid(*u.PovoleniSG);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* allowAll = PopupMenu1->addAction(QStringLiteral("Povolit vše"));
    allowAll->setObjectName(QStringLiteral("PovolitVsechnaPovoleniMI"));
    QAction* clearAll = PopupMenu1->addAction(QStringLiteral("Zrušit vše"));
    clearAll->setObjectName(QStringLiteral("ZrusitVechnaPovoleniMI"));
    connect(allowAll, &QAction::triggered, this, &TCteckaPN512Form::PovolitVsechnaPovoleniMIClick);
    connect(clearAll, &QAction::triggered, this, &TCteckaPN512Form::ZrusitVechnaPovoleniMIClick);
    // popupGrid_ records which grid asked for the menu, so both menu actions act on that grid.
    connect(u.PovoleniSG, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        popupGrid_ = ui_->PovoleniSG;
        PopupMenu1->popup(ui_->PovoleniSG->viewport()->mapToGlobal(at));
    });
    // cellChanged also fires for changes made in code. copyName's copyingNames_ flag stops a
    // copied name from bouncing back, and the loaders block the grids' signals instead.
    connect(u.PovoleniSG, &QTableWidget::cellChanged, this,
            [this](int row, int column) { copyName(*ui_->PovoleniSG, row, column); });

    connect(u.OpenButton, &QPushButton::clicked, this, &TCteckaPN512Form::OpenButtonClick);
    connect(u.SaveButton, &QPushButton::clicked, this, &TCteckaPN512Form::SaveButtonClick);
    connect(u.ReadButton, &QPushButton::clicked, this, &TCteckaPN512Form::ReadButtonClick);
    connect(u.WriteButton, &QPushButton::clicked, this, &TCteckaPN512Form::WriteButtonClick);
    connect(u.ZmenitButton, &QPushButton::clicked, this, &TCteckaPN512Form::ZmenitButtonClick);
    connect(u.ExistButton, &QPushButton::clicked, this, &TCteckaPN512Form::ExistButtonClick);
    connect(u.HWIDButton, &QPushButton::clicked, this, &TCteckaPN512Form::HWIDButtonClick);
    connect(u.HelpButton, &QPushButton::clicked, this, &TCteckaPN512Form::HelpButtonClick);
    connect(u.LoadSTBtn, &QPushButton::clicked, this, &TCteckaPN512Form::LoadSTBtnClick);
    connect(u.SaveSTBtn, &QPushButton::clicked, this, &TCteckaPN512Form::SaveSTBtnClick);
    connect(u.PristupBtn, &QPushButton::clicked, this, &TCteckaPN512Form::PristupBtnClick);
    connect(u.ServisBtn, &QPushButton::clicked, this, &TCteckaPN512Form::ServisBtnClick);
    connect(u.PorvovnavaniCipBtn, &QPushButton::clicked, this, &TCteckaPN512Form::PorvovnavaniCipBtnClick);
    connect(u.sndAutoOpenSB, &QToolButton::clicked, this, &TCteckaPN512Form::sndAutoOpenSBClick);
    connect(u.SpeedButton1, &QToolButton::clicked, this, &TCteckaPN512Form::SpeedButton1Click);
    connect(u.SpeedButton2, &QToolButton::clicked, this, &TCteckaPN512Form::SpeedButton2Click);
    connect(u.NacitstPovoleniBtn, &QPushButton::clicked, this, &TCteckaPN512Form::NacitstPovoleniBtnClick);
    connect(u.UlozitPovoleniBtn, &QPushButton::clicked, this, &TCteckaPN512Form::UlozitPovoleniBtnClick);
    connect(u.JednoduchyCipCB, &QCheckBox::toggled, this, &TCteckaPN512Form::simpleChipToggled);
    connect(u.CardKeyType, &TRadioGroup::itemIndexChanged, this,
            [this](int i) { keyTypeChanged(*ui_->CardKeyMemo, *ui_->CardKeyType, i); });
    connect(u.PevnaCastType, &TRadioGroup::itemIndexChanged, this,
            [this](int i) { keyTypeChanged(*ui_->PevnaCastMemo, *ui_->PevnaCastType, i); });
    connect(u.CardKeyMemo, &QPlainTextEdit::textChanged, this,
            [this] { colourKeyMemo(*ui_->CardKeyMemo, *ui_->CardKeyType); });
    connect(u.PevnaCastMemo, &QPlainTextEdit::textChanged, this, [this] {
        colourKeyMemo(*ui_->PevnaCastMemo, *ui_->PevnaCastType);
        // Typing the fixed part as text sets the data length the reader sends.
        if (ui_->PevnaCastType->itemIndex() != kHexItem)
            ui_->DelkaDatEdit->setValue(static_cast<int>(ui_->PevnaCastMemo->toPlainText().toUtf8().size()));
    });

    // Starting from a default record sets every control, shown_ and the forms of both key memos
    // before the window is first shown.
    ShowPN512Record(TCteckaPN512{});
}

TCteckaPN512Form::~TCteckaPN512Form() = default;

void TCteckaPN512Form::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

// Created on first use with this window as parent, so Qt deletes it together with the window.
TCteckaPN512ServisForm& TCteckaPN512Form::servisForm() {
    if (!servis_)
        servis_ = new TCteckaPN512ServisForm(host_, this);
    return *servis_;
}

std::vector<QWidget*> TCteckaPN512Form::secondaryWindows() {
    return {&servisForm()};
}

// index must be valid in the unit list. A unit without a TCteckaPN512 record shows a default
// record.
void TCteckaPN512Form::showUnit(size_t index) {
    const TSeznamZarizeni& unit = host_.context().units[index];
    ui_->NadpisLabel->setText(unitListLine(unit));
    ui_->IDEdit->setValue(unit.id);
    const TCteckaPN512* record = unit.settingsAs<TCteckaPN512>();
    ShowPN512Record(record ? *record : TCteckaPN512{});
}

void TCteckaPN512Form::showKey(QPlainTextEdit& memo, TRadioGroup& type, std::span<const uint8_t> bytes) {
    const KeyMemoText shown = KeyBytesToMemo(bytes);
    // The group's handler would convert the text just put in.
    const QSignalBlocker quiet(type);
    // The radio group is set before the text, so the memo and its form agree once the handler is
    // back on.
    type.setItemIndex(shown.isHex ? kHexItem : 0);
    memo.setPlainText(shown.text);
}

void TCteckaPN512Form::ShowPN512Record(const TCteckaPN512& r) {
    Ui::TCteckaPN512Form& u = *ui_;
    // shown_ keeps the values the window has no control for; TakePN512Form copies them back into
    // the record it stores.
    shown_ = r;
    {
        // Setting the option boxes must not run "Jednoduchý čip"'s presets over the shown values.
        const QSignalBlocker quiet(u.JednoduchyCipCB);
        for (const OptionBox& o : kOptions)
            (u.*o.box)->setChecked((r.Konfigurace[0] & o.bit) != 0);
    }
    showFields(*this, Pn512Fields(), r);
    u.UsporadaniEdit->setText(SignedListText(r.Usporadani));
    // What has not been read from the reader shows as nothing.
    u.ZmenaLEDEdit->setText(r.zmenaLedKnown ? UnsignedListText(r.ZmenaLED) : QString());
    // An unknown AutoOpen empties its edit, so takeFields leaves the stored value alone.
    if (!r.autoOpenKnown)
        u.AutoOpenEdit->clear();
    u.ZpravaOtevreniEdit->setText(MessageToText(r.ZpravaOtevreni));
    u.ZpravaZavreniEdit->setText(MessageToText(r.ZpravaZavreni));
    for (int k = 0; k < static_cast<int>(kPn512Openers); ++k) {
        deviceEdit(u, k)->setValue(r.OteviraniZarizeni[static_cast<size_t>(k)]);
        SetComboValue(*commandCombo(u, k), r.OteviraniPrikazy[static_cast<size_t>(k)]);
    }
    {
        // Blocking the memo keeps its textChanged handler from overwriting DelkaDat, which
        // showFields has just set from the record.
        const QSignalBlocker quiet(u.PevnaCastMemo);
        showKey(*u.PevnaCastMemo, *u.PevnaCastType, r.O_PevnaCast);
    }
    showKey(*u.CardKeyMemo, *u.CardKeyType, r.CardKey);
    // Colouring is redone by hand because the fixed-part memo's signals were blocked above; the
    // card-key memo's handler ran normally.
    colourKeyMemo(*u.PevnaCastMemo, *u.PevnaCastType);
    for (int row = 0; row < kPn512PermissionRows; ++row)
        setTicked(*u.PovoleniSG, row, (r.O_Povoleni[static_cast<size_t>(row / 8)] >> (row % 8) & 1) != 0);
    u.HesloEdit->setText(r.Heslo);
    u.PopisEdit->setText(r.Popis);
}

std::optional<size_t> TCteckaPN512Form::selectedUnit() {
    return SelectedReaderUnit(host_);
}

std::optional<size_t> TCteckaPN512Form::checkedUnit() {
    // Passes UnitPN512, so the chosen unit is also matched against this unit type.
    return CheckedReaderUnit(host_, *this, UnitPN512);
}

bool TCteckaPN512Form::failAt(QWidget& control, const QString& text) {
    return RefuseControl(host_.interaction(), control, text);
}

// Every check in the order of the window; the first bad value stops it.
bool TCteckaPN512Form::takeFields(TCteckaPN512& r) {
    Interaction& ui = host_.interaction();
    Ui::TCteckaPN512Form& u = *ui_;
    const FieldTable<TCteckaPN512>& table = Pn512Fields();
    // The key must be in Pn512Fields, since f is used as found. The control is validated with the
    // record's current value, stored only on success, and a false return means the check has
    // already reported.
    auto number = [&](const QString& key) {
        const auto* f = table.find(key);
        const std::optional<int32_t> v = takeFieldValue(*this, *f, ui, r.*f->member);
        if (v)
            r.*f->member = *v;
        return v.has_value();
    };
    // setStored returns a refusal text on failure, and failAt then reports it at the given
    // control.
    auto custom = [&](const QString& key, QWidget& control, const QString& text) {
        if (const std::optional<QString> refused = table.setStored(*table.find(key), text, r))
            return failAt(control, *refused);
        return true;
    };
    for (const QString& key : kFirstChecks)
        if (!number(key))
            return false;
    // The LED order; while it has not been read from the reader an empty text keeps it so.
    if (!(u.ZmenaLEDEdit->text().isEmpty() && !r.zmenaLedKnown) &&
        !custom(QStringLiteral("ZmenaLED"), *u.ZmenaLEDEdit, u.ZmenaLEDEdit->text()))
        return false;
    for (const QString& key : kSecondChecks)
        if (!number(key))
            return false;
    if (!custom(QStringLiteral("Usporadani"), *u.UsporadaniEdit, u.UsporadaniEdit->text()))
        return false;
    // Heslo and Popis are taken as typed, with no check.
    r.Heslo = u.HesloEdit->text();
    r.Popis = u.PopisEdit->text();
    if (!number(QStringLiteral("SifrovaneOtevreni")) ||
        !custom(QStringLiteral("ZpravaOtevreni"), *u.ZpravaOtevreniEdit, u.ZpravaOtevreniEdit->text()) ||
        !custom(QStringLiteral("ZpravaZavreni"), *u.ZpravaZavreniEdit, u.ZpravaZavreniEdit->text()))
        return false;
    // All device IDs are checked before any command, so an ID error is reported first. Each
    // checked value is narrowed to a byte.
    for (int k = 0; k < static_cast<int>(kPn512Openers); ++k) {
        int32_t id = 0;
        if (!CheckRangeEdit(ui, *deviceEdit(u, k), QStringLiteral("Zařízení %1 ID").arg(k + 1), id))
            return false;
        r.OteviraniZarizeni[static_cast<size_t>(k)] = static_cast<uint8_t>(id);
    }
    for (int k = 0; k < static_cast<int>(kPn512Openers); ++k) {
        int32_t command = 0;
        if (!ReadComboValue(ui, *commandCombo(u, k), 0, 255, QStringLiteral("Zařízení %1 příkaz").arg(k + 1),
                            command))
            return false;
        r.OteviraniPrikazy[static_cast<size_t>(k)] = static_cast<uint8_t>(command);
    }
    // Same rule as the LED order: an empty edit with an unknown value keeps it unknown. Once a
    // value is taken, it counts as known.
    if (!(u.AutoOpenEdit->text().isEmpty() && !r.autoOpenKnown)) {
        if (!number(QStringLiteral("AutoOpen")))
            return false;
        r.autoOpenKnown = true;
    }
    if (!number(QStringLiteral("OpenByteID")) || !number(QStringLiteral("OpenByteValue")))
        return false;
    for (const QString& key : kComparisonChecks)
        if (!number(key))
            return false;
    // The card key is checked before the fixed part. Each memo is read in the form its radio group
    // shows.
    const struct {
        QPlainTextEdit* memo;
        TRadioGroup* type;
        Pn512Key TCteckaPN512::*member;
        QString label;
    } keys[] = {{u.CardKeyMemo, u.CardKeyType, &TCteckaPN512::CardKey, QStringLiteral("Přístupový klíč")},
                {u.PevnaCastMemo, u.PevnaCastType, &TCteckaPN512::O_PevnaCast, QStringLiteral("Pevná část")}};
    for (const auto& k : keys) {
        const KeyMemoError e =
            KeyBytesFromMemo(k.memo->toPlainText(), k.type->itemIndex() == kHexItem, r.*k.member);
        if (e != KeyMemoError::None)
            return failAt(*k.memo, KeyMemoErrorText(k.label, e));
    }
    for (int row = 0; row < kPn512PermissionRows; ++row) {
        uint8_t& byte = r.O_Povoleni[static_cast<size_t>(row / 8)];
        const uint8_t bit = static_cast<uint8_t>(1u << (row % 8));
        // Only the bit for this row changes. Bits that no row maps to keep their value in r, which
        // TakePN512Form copied from shown_.
        byte = ticked(*u.PovoleniSG, row) ? byte | bit : byte & ~bit;
    }
    // Konfigurace is rebuilt from scratch, so bytes 1..3 and any byte-0 bit without a box are
    // cleared on every take.
    r.Konfigurace = {0, 0, 0, 0};
    for (const OptionBox& o : kOptions)
        if ((u.*o.box)->isChecked())
            r.Konfigurace[0] |= o.bit;
    // The code table comes from the shared context, not from the unit's own record.
    r.CodeTable = host_.context().currentCodeTable;
    return true;
}

bool TCteckaPN512Form::TakePN512Form() {
    // Reset first, so changed_ is true only after a take that succeeds.
    changed_ = false;
    const std::optional<size_t> index = checkedUnit();
    if (!index)
        return false;
    DeviceContext& ctx = host_.context();
    Ui::TCteckaPN512Form& u = *ui_;
    // 255 is the PC's own address on the bus; no unit may have it.
    if (!u.IDEdit->isOK())
        return failAt(*u.IDEdit, QStringLiteral("Chybně zadané ID (1-254)"));
    // A true result means the ID clashes and has been reported. The take stops with focus on the
    // ID edit.
    if (ctx.units.checkDuplicate(*index, u.IDEdit->value(), host_.interaction())) {
        FocusInvalidControl(*u.IDEdit);
        return false;
    }
    TSeznamZarizeni& unit = ctx.units[*index];
    // Dereferenced as is, so checkedUnit must only give units that hold a TCteckaPN512.
    TCteckaPN512 r = *unit.settingsAs<TCteckaPN512>();
    // The values the window has no control for are those it shows.
    r.O_Povoleni.back() = shown_.O_Povoleni.back();
    r.povoleniTailKnown = shown_.povoleniTailKnown;
    r.zmenaLedKnown = shown_.zmenaLedKnown;
    r.ZmenaLED = shown_.ZmenaLED;
    r.autoOpenKnown = shown_.autoOpenKnown;
    r.AutoOpen = shown_.AutoOpen;
    if (!takeFields(r))
        return false;
    // The unit-list fields mirror the record, so the refreshed list shows the new name, ID and
    // code table.
    unit.name = r.Popis;
    unit.password = r.Heslo;
    unit.codeTable = r.CodeTable;
    unit.id = u.IDEdit->value();
    *unit.settingsAs<TCteckaPN512>() = r;
    // From here on, shown_ matches what the unit stores, so the next take carries the same hidden
    // values forward.
    shown_ = r;
    changed_ = true;
    u.NadpisLabel->setText(unitListLine(unit));
    host_.refreshUnitList();
    return true;
}

void TCteckaPN512Form::ZmenitButtonClick() {
    // Deferred until the host is idle. The result is dropped because failures are already
    // reported.
    host_.whenIdle([this] { TakePN512Form(); });
}

void TCteckaPN512Form::ReadButtonClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        // The password is read now, on the GUI side, so the worker needs no widgets. The shared
        // result outlives the click for both lambdas.
        const QString password = ui_->HesloEdit->text();
        auto read = std::make_shared<Pn512ReadResult>();
        host_.runOperation(
            this,
            [index = *index, password, read](DeviceContext& ctx) {
                TCteckaPN512 record;
                if (ReadPN512(ctx, index, password, record, &read->access))
                    read->record = record;
            },
            [this, read, password] {
                // Login data is kept whenever access was granted, even if reading the record
                // failed. WriteButtonClick later uses loginPassword_ as the last password.
                if (read->access.granted()) {
                    loginLevel_ = read->access.level;
                    loginKey_ = read->access.key;
                    loginPassword_ = password;
                }
                if (read->record)
                    ShowPN512Record(*read->record);
            });
    });
}

void TCteckaPN512Form::WriteButtonClick() {
    host_.whenIdle([this] {
        DeviceContext& ctx = host_.context();
        // Writing needs the configurator adapter kind; RequireAdapter reports otherwise and the
        // write stops.
        if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
            return;
        // The reader answers at its old ID until it restarts with the new one.
        const std::optional<size_t> index = host_.selectedUnit();
        const bool listed = index && *index < ctx.units.size();
        const int oldId = listed ? ctx.units[*index].id : 0;
        // The password from the last granted read is used. Without one, the unit's stored password
        // is used instead.
        const QString last = loginPassword_.isEmpty() && listed ? ctx.units[*index].password : loginPassword_;
        // The take runs after oldId is captured, because it overwrites unit.id with the edit's
        // value.
        if (!TakePN512Form())
            return;
        auto access = std::make_shared<ReaderAccess>();
        host_.runOperation(
            this,
            [index = *index, oldId, last, access](DeviceContext& c) {
                WritePN512(c, index, oldId, last, access.get());
            },
            [this, access] {
                // A refused write leaves the previous login level and key in place.
                if (!access->granted())
                    return;
                loginLevel_ = access->level;
                loginKey_ = access->key;
            });
    });
}

void TCteckaPN512Form::ExistButtonClick() {
    CheckSelectedUnit(
        host_, this, [this] { return selectedUnit(); }, UnitPN512);
}

void TCteckaPN512Form::HWIDButtonClick() {
    // The window's ID edit supplies the new ID, and TakePN512Form is the callback
    // ChangeSelectedUnitId is given.
    ChangeSelectedUnitId(
        host_, this, [this] { return selectedUnit(); }, [this] { return ui_->IDEdit->value(); }, UnitPN512,
        [this] { TakePN512Form(); });
}

void TCteckaPN512Form::HelpButtonClick() {
    // The help page is chosen by the current tab title, so the "Porovnávání" tab opens
    // CteckaPN512/Porovnávání.html.
    const QTabWidget& tabs = *ui_->PageControl1;
    openHelp(host_.interaction(),
             QStringLiteral("CteckaPN512/") + tabs.tabText(tabs.currentIndex()) + QStringLiteral(".html"));
}

void TCteckaPN512Form::LoadSTBtnClick() {
    LoadCurrentCodeTable(host_, *OpenDialog2, runner_);
}

void TCteckaPN512Form::SaveSTBtnClick() {
    SaveCurrentCodeTable(host_, *SaveDialog2, runner_);
}

void TCteckaPN512Form::PristupBtnClick() {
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
        // Escape counts as No. Any close other than Yes leaves the reader untouched.
        box.setEscapeButton(QMessageBox::No);
        runner_(box);
        if (box.clickedButton() != box.button(QMessageBox::Yes))
            return;
        host_.runOperation(
            this, [index = *index](DeviceContext& ctx) { ClearReaderAccess(ctx, index, UnitPN512); });
    });
}

void TCteckaPN512Form::ServisBtnClick() {
    // Unlike read and write, this is not deferred with whenIdle. The servis form gets the unit's
    // ID before it is run.
    const std::optional<size_t> index = selectedUnit();
    if (!index)
        return;
    TCteckaPN512ServisForm& servis = servisForm();
    servis.setUnitId(host_.context().units[*index].id);
    runner_(servis);
}

// Between the "Porovnávání" tab and the chip parameters of the chip tabs, whichever way the tab in
// front says; on a tab without them nothing happens.
void TCteckaPN512Form::PorvovnavaniCipBtnClick() {
    Ui::TCteckaPN512Form& u = *ui_;
    const QString tab = u.PageControl1->tabText(u.PageControl1->currentIndex());
    // findChild searches all descendants, including the servis form once it exists as a child.
    // While the required controls are missing, the method returns below.
    auto* chipFixed = findChild<QPlainTextEdit*>(QStringLiteral("PevnaCipMemo"));
    auto* chipFixedType = findChild<TRadioGroup*>(QStringLiteral("PevnaCipType"));
    auto* chipNewKey = findChild<QPlainTextEdit*>(QStringLiteral("NovyKlicMemo"));
    auto* chipAppKey = findChild<QPlainTextEdit*>(QStringLiteral("AppKlicMemo"));
    auto* chipKeyType = findChild<QComboBox*>(QStringLiteral("AuthenticationKeyNewCB"));
    auto* chipScheme = findChild<QComboBox*>(QStringLiteral("AuthenticationSchemeCipCB"));
    auto* chipAddress = findChild<QLineEdit*>(QStringLiteral("CipAddressEdit"));
    auto* chipApp = findChild<QLineEdit*>(QStringLiteral("CisloAplikaceEdit"));
    auto* chipFile = findChild<QLineEdit*>(QStringLiteral("FileCipEdit"));
    auto* chipKeyNo = findChild<QLineEdit*>(QStringLiteral("KeyCipEdit"));
    // Only these are required. The fixed-part type, new-key, app-key and scheme controls are
    // optional and are skipped when absent.
    if (!chipFixed || !chipAddress || !chipApp || !chipFile || !chipKeyNo || !chipKeyType)
        return;
    if (tab == QLatin1String("Přístupový čip")) {
        chipFixed->setPlainText(u.PevnaCastMemo->toPlainText());
        if (chipFixedType)
            chipFixedType->setItemIndex(u.PevnaCastType->itemIndex());
        // The card key goes to the new-key memo here but comes back from the app-key memo. The
        // fixed part's form is copied only in this direction.
        if (chipNewKey)
            chipNewKey->setPlainText(u.CardKeyMemo->toPlainText());
        setComboText(*chipKeyType, u.AuthenticationKeyCB->currentText());
        chipAddress->setText(u.CardAddressEdit->text());
        chipApp->setText(u.DesfireAppIDEdit->text());
        chipFile->setText(u.DesfireFileNoEdit->text());
        chipKeyNo->setText(u.KeyNoEdit->text());
    } else if (tab == kComparisonSection) {
        // This fires the fixed-part memo's textChanged handler, which recolours it and, in text
        // form, sets DelkaDat from the byte length.
        u.PevnaCastMemo->setPlainText(chipFixed->toPlainText());
        if (chipAppKey)
            u.CardKeyMemo->setPlainText(chipAppKey->toPlainText());
        setComboText(*u.AuthenticationKeyCB, chipKeyType->currentText());
        if (chipScheme)
            setComboText(*u.AuthenticationSchemeCB, chipScheme->currentText());
        u.CardAddressEdit->setText(chipAddress->text());
        u.DesfireAppIDEdit->setText(chipApp->text());
        u.DesfireFileNoEdit->setText(chipFile->text());
        u.KeyNoEdit->setText(chipKeyNo->text());
    }
}

void TCteckaPN512Form::chooseSound(QLineEdit& edit) {
    const auto* range = qobject_cast<TRangeEdit*>(&edit);
    // A TRangeEdit passes its current value as the starting sound, and any other edit passes 0. A
    // cancelled choice leaves the edit unchanged.
    if (const std::optional<int> chosen = host_.chooseSound(&edit, range ? range->value() : 0))
        edit.setText(QString::number(*chosen));
}

void TCteckaPN512Form::sndAutoOpenSBClick() {
    chooseSound(*ui_->sndAutoOpenEdit);
}

void TCteckaPN512Form::SpeedButton1Click() {
    chooseSound(*ui_->sndOpenEdit);
}

void TCteckaPN512Form::SpeedButton2Click() {
    chooseSound(*ui_->sndDeniedEdit);
}

QTableWidget* TCteckaPN512Form::maskGrid() {
    // Can be null; every caller checks before use.
    return findChild<QTableWidget*>(QStringLiteral("MaskaSG"));
}

void TCteckaPN512Form::setPermissionChecks(bool on, QTableWidget* grid) {
    if (!grid)
        return;
    // Covers every row the grid has, not only kPn512PermissionRows.
    for (int row = 0; row < grid->rowCount(); ++row)
        setTicked(*grid, row, on);
}

void TCteckaPN512Form::PovolitVsechnaPovoleniMIClick() {
    // popupGrid_ is set when the menu opens; PovoleniSG is used when none has been recorded.
    setPermissionChecks(true, popupGrid_ ? popupGrid_ : ui_->PovoleniSG);
}

void TCteckaPN512Form::ZrusitVechnaPovoleniMIClick() {
    setPermissionChecks(false, popupGrid_ ? popupGrid_ : ui_->PovoleniSG);
}

// A name edited in one grid is the same permission's name in the other.
void TCteckaPN512Form::copyName(QTableWidget& from, int row, int column) {
    // Any grid other than PovoleniSG maps to PovoleniSG, and PovoleniSG maps to the mask grid when
    // it exists.
    QTableWidget* other = &from == ui_->PovoleniSG ? maskGrid() : ui_->PovoleniSG;
    if (column != kNameColumn || copyingNames_ || !other)
        return;
    // setName fires the other grid's cellChanged. The flag makes a copy that arrives back here do
    // nothing.
    copyingNames_ = true;
    setName(*other, row, nameAt(from, row));
    copyingNames_ = false;
}

void TCteckaPN512Form::simpleChipToggled(bool on) {
    // Only ticking applies the presets (application 1, file 1, AES scheme and key type, key number
    // 0). Unticking keeps the values.
    if (!on)
        return;
    Ui::TCteckaPN512Form& u = *ui_;
    u.DesfireAppIDEdit->setValue(1);
    u.DesfireFileNoEdit->setValue(1);
    setComboText(*u.AuthenticationSchemeCB, QStringLiteral("AES"));
    setComboText(*u.AuthenticationKeyCB, QStringLiteral("AES"));
    u.KeyNoEdit->setValue(0);
}

void TCteckaPN512Form::colourKeyMemo(QPlainTextEdit& memo, TRadioGroup& type) {
    const std::optional<int> length = KeyMemoLength(memo.toPlainText(), type.itemIndex() == kHexItem);
    // Red when hex does not parse, for example an odd digit count, or when the bytes exceed
    // kPn512KeyBytes.
    const bool bad = !length || *length > static_cast<int>(kPn512KeyBytes);
    memo.setStyleSheet(bad ? QStringLiteral("QPlainTextEdit { background: #ffc0c0; }") : QString());
}

void TCteckaPN512Form::keyTypeChanged(QPlainTextEdit& memo, TRadioGroup& type, int index) {
    const QString text = memo.toPlainText();
    Pn512Key bytes{};
    // index is the form just chosen. Going to hex shows the text's UTF-8 bytes, cut to
    // kPn512KeyBytes.
    if (index == kHexItem) {
        const QByteArray utf8 = text.toUtf8().left(static_cast<qsizetype>(kPn512KeyBytes));
        std::copy(utf8.begin(), utf8.end(), bytes.begin());
        // Only the typed bytes are shown, not the zero padding, so "AB" becomes "41 42" rather
        // than a full-length key.
        memo.setPlainText(KeyBytesToHex(std::span(bytes).first(static_cast<size_t>(utf8.size()))));
        return;
    }
    // Going to text needs hex that parses and fits, the same test that colourKeyMemo uses.
    const std::optional<int> length = KeyMemoLength(text, true);
    if (!length || *length > static_cast<int>(kPn512KeyBytes)) {
        // Not valid hexadecimal: the text stays as it is, and so does its form.
        const QSignalBlocker quiet(type);
        type.setItemIndex(kHexItem);
        return;
    }
    // The result can be ignored because the length test above already passed.
    KeyBytesFromMemo(text, true, bytes);
    // Exactly the parsed length is shown, so trailing zero padding does not appear in the text.
    memo.setPlainText(QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), *length));
}

bool TCteckaPN512Form::saveToFile(const QString& path) {
    Interaction& ui = host_.interaction();
    IniFile ini;
    // Each designer control is stored under the title of the tab page that is its parent. Controls
    // not placed directly on a tab page are skipped.
    for (QWidget* control : designerControls(*this)) {
        QWidget* page = control->parentWidget();
        if (QTabWidget* tabs = tabWidgetOfPage(page))
            SaveControlToIni(ui, *control, ini, tabs->tabText(tabs->indexOf(page)));
    }
    const QTableWidget& grid = *ui_->PovoleniSG;
    // Names and bits use 1-based keys, so row 0 is JmenoPovoleni1 and BitPovoleni1.
    for (int row = 0; row < kPn512PermissionRows; ++row) {
        ini.writeString(kComparisonSection, QStringLiteral("JmenoPovoleni%1").arg(row + 1),
                        nameAt(grid, row));
        ini.writeString(kComparisonSection, QStringLiteral("BitPovoleni%1").arg(row + 1),
                        ticked(grid, row) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The code table is stored as text under the Ctecka section, next to the key, hence the
    // owner-only save.
    ini.writeString(kReaderSection, kCodeTableKey, CodeTableToText(host_.context().currentCodeTable));
    QString error;
    IniFile::SaveOptions options;
    options.ownerOnly = true; // the key and the code table
    if (!ini.save(path, options, &error)) {
        ui.showError(QStringLiteral("Chyba při ukládání souboru %1\r\n%2").arg(path, error));
        return false;
    }
    return true;
}

bool TCteckaPN512Form::loadFromFile(const QString& path) {
    Interaction& ui = host_.interaction();
    IniFile ini;
    if (!ini.load(path)) {
        ui.showError(QStringLiteral("Soubor %1 nelze načíst").arg(path));
        return false;
    }
    for (QWidget* control : designerControls(*this)) {
        QWidget* page = control->parentWidget();
        if (QTabWidget* tabs = tabWidgetOfPage(page))
            LoadControlFromIni(ui, *control, ini, tabs->tabText(tabs->indexOf(page)));
    }
    // PovoleniSG is loaded first. The mask grid may not exist and is skipped then.
    for (QTableWidget* grid : {ui_->PovoleniSG, maskGrid()}) {
        if (!grid)
            continue;
        // Blocking stops copyName from copying names between grids during the load.
        const QSignalBlocker quiet(grid);
        for (int row = 0; row < kPn512PermissionRows && row < grid->rowCount(); ++row) {
            const QString n = QString::number(row + 1);
            // The fallback is PovoleniSG's value, already loaded by then, so a missing key leaves
            // the mask grid matching PovoleniSG.
            setName(*grid, row,
                    ini.readString(kComparisonSection, QStringLiteral("JmenoPovoleni") + n,
                                   nameAt(*ui_->PovoleniSG, row)));
            const QString bit =
                ini.readString(kComparisonSection, QStringLiteral("BitPovoleni") + n,
                               ticked(*ui_->PovoleniSG, row) ? QStringLiteral("1") : QStringLiteral("0"));
            // Only exactly "1" ticks; any other stored text clears the bit.
            setTicked(*grid, row, bit == QLatin1String("1"));
        }
    }
    // The current code table is replaced only when the file has one.
    if (ini.valueExists(kReaderSection, kCodeTableKey))
        host_.context().currentCodeTable = CodeTableFromText(ini.readString(kReaderSection, kCodeTableKey));
    // Recolouring after everything is loaded makes the colour match the final text and form,
    // whatever order the controls were loaded in.
    colourKeyMemo(*ui_->CardKeyMemo, *ui_->CardKeyType);
    colourKeyMemo(*ui_->PevnaCastMemo, *ui_->PevnaCastType);
    return true;
}

bool TCteckaPN512Form::loadPermissionNames(const QString& path) {
    QString error;
    const std::optional<QStringList> names = LoadPermissionNames(path, &error);
    if (!names) {
        host_.interaction().showError(QStringLiteral("Soubor %1 nelze načíst\r\n%2").arg(path, error));
        return false;
    }
    for (QTableWidget* grid : {ui_->PovoleniSG, maskGrid()}) {
        if (!grid)
            continue;
        const QSignalBlocker quiet(grid);
        for (int row = 0; row < kPn512PermissionRows && row < grid->rowCount(); ++row)
            setName(*grid, row, names->value(row));
    }
    return true;
}

bool TCteckaPN512Form::savePermissionNames(const QString& path) {
    QStringList names;
    for (int row = 0; row < kPn512PermissionRows; ++row)
        names << nameAt(*ui_->PovoleniSG, row);
    QString error;
    if (!SavePermissionNames(path, names, &error)) {
        host_.interaction().showError(QStringLiteral("Chyba při ukládání souboru %1\r\n%2").arg(path, error));
        return false;
    }
    return true;
}

void TCteckaPN512Form::NacitstPovoleniBtnClick() {
    // A cancelled dialog does nothing.
    if (const std::optional<QString> path = chosenFile(*OpenDialog3, runner_))
        loadPermissionNames(*path);
}

void TCteckaPN512Form::UlozitPovoleniBtnClick() {
    if (const std::optional<QString> path = chosenFile(*SaveDialog3, runner_))
        savePermissionNames(*path);
}

void TCteckaPN512Form::OpenButtonClick() {
    if (const std::optional<QString> path = chosenFile(*OpenDialog1, runner_))
        host_.whenIdle([this, path = *path] { loadFromFile(path); });
}

void TCteckaPN512Form::SaveButtonClick() {
    if (const std::optional<QString> path = chosenFile(*SaveDialog1, runner_))
        host_.whenIdle([this, path = *path] { saveToFile(path); });
}

} // namespace vesk
