/*
 * Edits one reader interface's settings record in a non-modal window. showUnit and a read from the
 * unit fill the controls, and "Změnit" walks them back through the field table in a fixed order
 * into a copy that replaces the unit's record only when every check passes. The code table has no
 * control: it lives in the context's current code table, which showing a record, loading a table
 * file or loading a settings file replace, and which taking the form and saving files read. Work
 * with the unit goes to host_.runOperation with copied indexes, IDs and passwords.
 */
#include "readers/readerinterface/gui/TRozhraniCteckyForm.h"

#include "base/IniFile.h"
#include "cipher/CodeTableFile.h"
#include "link/AdapterKinds.h"
#include "readers/gui/ReaderWindowUnits.h"
#include "readers/readerinterface/ReaderInterfaceFields.h"
#include "readers/readerinterface/ReaderInterfaceFile.h"
#include "readers/readerinterface/ReaderInterfaceItems.h"
#include "readers/readerinterface/ReaderInterfaceOperations.h"
#include "readers/readerinterface/ReaderInterfaceText.h"
#include "readers/readerinterface/gui/TRozhraniCteckyServisForm.h"
#include "session/DeviceContext.h"
#include "session/UnitIdChange.h"
#include "session/gui/FieldControls.h"
#include "session/gui/UnitWindowActions.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_TRozhraniCteckyForm.h"
#include "widgets/gui/FileDialogs.h"
#include "widgets/gui/FormRoutines.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/SecondaryWindow.h"

#include <QFileDialog>
#include <QMessageBox>

#include <memory>

namespace vesk {

namespace {

// The order in which "Změnit" checks the fields (the file keeps them in another).
const QStringList kCheckOrder = {
    QStringLiteral("TargetID"),        QStringLiteral("TypCtecky"),      QStringLiteral("AutoOpen"),
    QStringLiteral("CasRele"),         QStringLiteral("sndAutoOpen"),    QStringLiteral("sndOpen"),
    QStringLiteral("sndDenied"),       QStringLiteral("DefaultLED"),     QStringLiteral("PConfig"),
    QStringLiteral("CasLimitCtecky"),  QStringLiteral("WiegandNextBit"), QStringLiteral("Nahrada"),
    QStringLiteral("ZmenaDelky"),      QStringLiteral("Sifrovani"),      QStringLiteral("PristupZamku"),
    QStringLiteral("ZpravaZJednotky"), QStringLiteral("Usporadani"),     QStringLiteral("Bitrate"),
    QStringLiteral("DelkaKlavesnice"), QStringLiteral("CasKlavesnice"),  QStringLiteral("CasLED"),
    QStringLiteral("Config"),          QStringLiteral("InputConfig"),
};

// Selects the item with exactly this text; with none, the index -1 clears the selection and the
// text goes to the edit field, so an editable combo box still shows a value missing from its list.
void showText(QComboBox& combo, const QString& text) {
    const int index = combo.findText(text, Qt::MatchExactly);
    combo.setCurrentIndex(index);
    if (index < 0)
        combo.setEditText(text);
}

// Only combo boxes and line edits take text; any other control named in the file is left as it is.
void setText(QWidget& control, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(&control))
        showText(*combo, text);
    else if (auto* edit = qobject_cast<QLineEdit*>(&control))
        edit->setText(text);
}

} // namespace

TRozhraniCteckyForm::TRozhraniCteckyForm(UnitWindowHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<Ui::TRozhraniCteckyForm>()),
      runner_(execDialogRunner()) {
    ui_->setupUi(this);
    setModal(false);
    const QString settingsFilter = QStringLiteral("Rozhraní čtečky (*.RozhraniCtecky)");
    OpenDialog1 = makeFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen, {settingsFilter},
                                 QStringLiteral("RozhraniCtecky"));
    SaveDialog1 = makeFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave, {settingsFilter},
                                 QStringLiteral("RozhraniCtecky"));
    const QString tableFilter = QString::fromUtf8(kCodeTableFilter);
    OpenDialog2 = makeFileDialog(this, "OpenDialog2", QFileDialog::AcceptOpen, {tableFilter},
                                 QString::fromUtf8(kCodeTableSuffix), QString::fromUtf8(kLoadCodeTableTitle));
    SaveDialog2 = makeFileDialog(this, "SaveDialog2", QFileDialog::AcceptSave, {tableFilter},
                                 QString::fromUtf8(kCodeTableSuffix), QString::fromUtf8(kSaveCodeTableTitle));

    Ui::TRozhraniCteckyForm& u = *ui_;
    // The lists must be filled before the default record is shown below, since combo values are
    // shown by finding their text among these items.
    u.TypCteckyCB->addItems(ReaderTypeItems());
    u.PConfigCB->addItems(TerminalPItems());
    u.SifrovaniCB->addItems(BusCipherItems());
    u.PristupZamkuCB->addItems(LockAccessItems());
    u.NahradaCB->addItems(ItemTexts(CardTypeItems()));
    u.DefaultLEDCB->addItems(ItemTexts(DefaultLedItems()));
    u.ZpravaZJednotkyCB->addItems(ItemTexts(MessageTypeItems()));
    // Ranges come from the same field table that showRecord and takeFields use.
    applyFieldRanges(*this, ReaderInterfaceFields());
    // The placeholder is what an empty bit rate or byte order shows while its value has not been
    // read from the unit.
    u.BitRateEdit->setPlaceholderText(QStringLiteral("nenačteno"));
    u.UsporadaniEdit->setPlaceholderText(QStringLiteral("nenačteno"));

    connect(u.OpenButton, &QPushButton::clicked, this, &TRozhraniCteckyForm::OpenButtonClick);
    connect(u.SaveButton, &QPushButton::clicked, this, &TRozhraniCteckyForm::SaveButtonClick);
    connect(u.ReadButton, &QPushButton::clicked, this, &TRozhraniCteckyForm::ReadButtonClick);
    connect(u.WriteButton, &QPushButton::clicked, this, &TRozhraniCteckyForm::WriteButtonClick);
    connect(u.ExistButton, &QPushButton::clicked, this, &TRozhraniCteckyForm::ExistButtonClick);
    connect(u.ZmenitButton, &QPushButton::clicked, this, &TRozhraniCteckyForm::ZmenitButtonClick);
    connect(u.HWIDButton, &QPushButton::clicked, this, &TRozhraniCteckyForm::HWIDButtonClick);
    connect(u.HelpButton, &QPushButton::clicked, this, &TRozhraniCteckyForm::HelpButtonClick);
    connect(u.BitBtn1, &QPushButton::clicked, this, &TRozhraniCteckyForm::BitBtn1Click);
    connect(u.BitBtn3, &QPushButton::clicked, this, &TRozhraniCteckyForm::BitBtn3Click);
    connect(u.BitBtn2, &QPushButton::clicked, this, &TRozhraniCteckyForm::BitBtn2Click);
    connect(u.ResetBtn, &QPushButton::clicked, this, &TRozhraniCteckyForm::ResetBtnClick);
    connect(u.ServisBtn, &QPushButton::clicked, this, &TRozhraniCteckyForm::ServisBtnClick);
    connect(u.sndAutoOpenSB, &QToolButton::clicked, this, &TRozhraniCteckyForm::sndAutoOpenSBClick);
    connect(u.sndOpenSB, &QToolButton::clicked, this, &TRozhraniCteckyForm::sndOpenSBClick);
    connect(u.sndDeniedSB, &QToolButton::clicked, this, &TRozhraniCteckyForm::sndDeniedSBClick);

    // The factory record fills the controls; showRecord leaves the current code table alone, so
    // opening the window replaces no table.
    showRecord(TRozhraniCtecky{});
}

TRozhraniCteckyForm::~TRozhraniCteckyForm() = default;

void TRozhraniCteckyForm::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

// Built on first use and parented to this window, so it is deleted with it; later calls return the
// same window.
TRozhraniCteckyServisForm& TRozhraniCteckyForm::servisForm() {
    if (!servis_)
        servis_ = new TRozhraniCteckyServisForm(host_, this);
    return *servis_;
}

std::vector<QWidget*> TRozhraniCteckyForm::secondaryWindows() {
    return {&servisForm()};
}

void TRozhraniCteckyForm::showUnit(size_t index) {
    // index must lie inside the unit list; it is not checked here.
    const TSeznamZarizeni& unit = host_.context().units[index];
    ui_->NadpisLabel->setText(unitListLine(unit));
    ui_->IDEdit->setValue(unit.id);
    const TRozhraniCtecky* record = unit.settingsAs<TRozhraniCtecky>();
    // A unit without an interface record shows the factory record, and its factory code table then
    // becomes the current one.
    ShowInterfaceRecord(record ? *record : TRozhraniCtecky{});
}

void TRozhraniCteckyForm::ShowInterfaceRecord(const TRozhraniCtecky& r) {
    showRecord(r);
    // The current code table is shared: takeFields and the table and settings files all read it,
    // so showing a unit decides which table the next "Změnit" stores.
    host_.context().currentCodeTable = r.CodeTable;
}

void TRozhraniCteckyForm::showRecord(const TRozhraniCtecky& r) {
    Ui::TRozhraniCteckyForm& u = *ui_;
    // showFields writes every field first, the bit rate included, which is cleared again just
    // below when the record has not read it.
    showFields(*this, ReaderInterfaceFields(), r);
    // What has not been read from the unit yet shows as nothing.
    if (!r.bitrateKnown)
        u.BitRateEdit->clear();
    // An empty byte order text is what takeFields treats as still unread when the record's flag
    // says so.
    u.UsporadaniEdit->setText(r.orderingKnown ? OrderingToText(r.Usporadani) : QString());
    u.HesloEdit->setText(r.Heslo);
    u.PopisEdit->setText(r.Popis);
}

std::optional<size_t> TRozhraniCteckyForm::selectedUnit() {
    return SelectedReaderUnit(host_);
}

std::optional<size_t> TRozhraniCteckyForm::checkedUnit() {
    return CheckedReaderUnit(host_, *this, UnitReaderInterface);
}

bool TRozhraniCteckyForm::failAt(QWidget& control, const QString& text) {
    return RefuseControl(host_.interaction(), control, text);
}

// Every check in the order of the window; the first bad value stops it.
bool TRozhraniCteckyForm::takeFields(TRozhraniCtecky& r) {
    Interaction& ui = host_.interaction();
    Ui::TRozhraniCteckyForm& u = *ui_;
    const FieldTable<TRozhraniCtecky>& table = ReaderInterfaceFields();
    for (const QString& key : kCheckOrder) {
        const auto* f = table.find(key);
        if (f == nullptr)
            continue;
        if (!f->isNumber()) {
            // The byte order; while it has not been read from the unit an empty text keeps it so.
            if (u.UsporadaniEdit->text().isEmpty() && !r.orderingKnown)
                continue;
            if (const std::optional<QString> refused = table.setStored(*f, u.UsporadaniEdit->text(), r))
                return failAt(*u.UsporadaniEdit, *refused);
            continue;
        }
        // The bit rate alone is picked out by member pointer: an empty edit with an unread rate is
        // skipped so the record stays unread, and anything else marks it known before the value is
        // checked.
        if (f->member == &TRozhraniCtecky::Bitrate) {
            if (u.BitRateEdit->text().isEmpty() && !r.bitrateKnown)
                continue;
            r.bitrateKnown = true;
        }
        // The member's current value goes in alongside the control; nothing back means the control
        // was refused, and the walk ends with r partly updated.
        const std::optional<int32_t> v = takeFieldValue(*this, *f, ui, r.*f->member);
        if (!v)
            return false;
        r.*f->member = *v;
    }
    // Password and name are taken as typed, without checks, and the code table comes from the
    // shared current one rather than from r.
    r.Heslo = u.HesloEdit->text();
    r.Popis = u.PopisEdit->text();
    r.CodeTable = host_.context().currentCodeTable;
    return true;
}

bool TRozhraniCteckyForm::TakeInterfaceForm() {
    // Cleared before anything else, so every early return below leaves changed() false.
    changed_ = false;
    const std::optional<size_t> index = checkedUnit();
    // Without a reader interface selected, checkedUnit has already told the user and closed the
    // window.
    if (!index)
        return false;
    DeviceContext& ctx = host_.context();
    Ui::TRozhraniCteckyForm& u = *ui_;
    // 255 is the PC's own address on the bus; no unit may have it.
    if (!u.IDEdit->isOK())
        return failAt(*u.IDEdit, QStringLiteral("Chybně zadané ID (1-254)"));
    // Two units with one ID: the unit-list file would keep only one of them.
    if (ctx.units.checkDuplicate(*index, u.IDEdit->value(), host_.interaction())) {
        FocusInvalidControl(*u.IDEdit);
        return false;
    }
    TSeznamZarizeni& unit = ctx.units[*index];
    // checkedUnit guarantees the record exists; working on a copy lets a refused field leave the
    // unit's record untouched, since r is only stored after takeFields passes.
    TRozhraniCtecky r = *unit.settingsAs<TRozhraniCtecky>();
    if (!takeFields(r))
        return false;
    // The unit-list entry's name and password follow the record, so the list and the record agree
    // after every successful "Změnit".
    unit.name = r.Popis;
    unit.password = r.Heslo;
    unit.id = u.IDEdit->value();
    *unit.settingsAs<TRozhraniCtecky>() = r;
    changed_ = true;
    u.NadpisLabel->setText(unitListLine(unit));
    host_.refreshUnitList();
    return true;
}

void TRozhraniCteckyForm::ZmenitButtonClick() {
    host_.whenIdle([this] { TakeInterfaceForm(); });
}

void TRozhraniCteckyForm::ReadButtonClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        // The password is taken from the edit at the click, not from the stored record, so a
        // password typed but not yet stored is used for the read.
        const QString password = ui_->HesloEdit->text();
        // The shared slot carries the record from the link-thread work to the completion function;
        // it stays empty when ReadInterface fails.
        auto read = std::make_shared<std::optional<TRozhraniCtecky>>();
        host_.runOperation(
            this,
            [index = *index, password, read](DeviceContext& ctx) {
                TRozhraniCtecky record;
                if (ReadInterface(ctx, index, password, record))
                    *read = record;
            },
            [this, read] {
                // A failed read leaves the controls and the current code table as they were.
                if (*read)
                    ShowInterfaceRecord(**read);
            });
    });
}

void TRozhraniCteckyForm::WriteButtonClick() {
    host_.whenIdle([this] {
        DeviceContext& ctx = host_.context();
        // Writing needs the configurator adapter; with another one nothing is taken or sent.
        if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
            return;
        // The unit answers at its old ID, and knows its old password, until the images are in.
        const std::optional<size_t> index = host_.selectedUnit();
        // An index past the end of the list counts as unlisted, giving ID 0 and an empty password.
        const bool listed = index && *index < ctx.units.size();
        const int oldId = listed ? ctx.units[*index].id : 0;
        const QString oldPassword = listed ? ctx.units[*index].password : QString();
        // The controls go into the unit first, so WriteInterface sends the new record; a refused
        // field sends nothing.
        if (!TakeInterfaceForm())
            return;
        host_.runOperation(this, [index = *index, oldId, oldPassword](DeviceContext& c) {
            WriteInterface(c, index, oldId, oldPassword);
        });
    });
}

void TRozhraniCteckyForm::ExistButtonClick() {
    CheckSelectedUnit(
        host_, this, [this] { return selectedUnit(); }, UnitReaderInterface);
}

void TRozhraniCteckyForm::HWIDButtonClick() {
    // The new ID is the edit's value at the time the helper asks for it, and TakeInterfaceForm is
    // handed over so the helper can store the controls.
    ChangeSelectedUnitId(
        host_, this, [this] { return selectedUnit(); }, [this] { return ui_->IDEdit->value(); },
        UnitReaderInterface, [this] { TakeInterfaceForm(); });
}

void TRozhraniCteckyForm::HelpButtonClick() {
    openHelp(host_.interaction(), QStringLiteral("RozhraniCtecky/RozhraniCtecky.html"));
}

void TRozhraniCteckyForm::BitBtn1Click() {
    // The file is chosen at once, while the load itself waits for host_.whenIdle.
    const std::optional<QString> path = chosenFile(*OpenDialog2, runner_);
    if (!path)
        return;
    host_.whenIdle([this, path = *path] {
        QString error;
        // The table goes into the current code table only; the unit's record gets it at the next
        // "Změnit".
        if (!LoadCodeTableFile(path, host_.context().currentCodeTable, &error))
            host_.interaction().showError(error);
    });
}

void TRozhraniCteckyForm::BitBtn3Click() {
    const std::optional<QString> path = chosenFile(*SaveDialog2, runner_);
    if (!path)
        return;
    host_.whenIdle([this, path = *path] {
        QString error;
        // What is saved is the current code table, which may differ from the selected unit's
        // stored one after a table file was loaded.
        if (!SaveCodeTableFile(path, host_.context().currentCodeTable, &error))
            host_.interaction().showError(error);
    });
}

void TRozhraniCteckyForm::BitBtn2Click() {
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
        // Escape answers No, and anything but an explicit Yes returns without touching the unit.
        box.setEscapeButton(QMessageBox::No);
        runner_(box);
        if (box.clickedButton() != box.button(QMessageBox::Yes))
            return;
        host_.runOperation(this, [index = *index](DeviceContext& ctx) { ClearInterfaceAccess(ctx, index); });
    });
}

void TRozhraniCteckyForm::ResetBtnClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        // The ID is the stored one from the unit list, so an ID typed but not yet taken by
        // "Změnit" is not used.
        const int id = host_.context().units[*index].id;
        host_.runOperation(this, [id](DeviceContext& ctx) { ResetInterface(ctx, id); });
    });
}

void TRozhraniCteckyForm::ServisBtnClick() {
    // Unlike the other unit buttons this one does not wait for host_.whenIdle; it only opens a
    // window.
    const std::optional<size_t> index = selectedUnit();
    if (!index)
        return;
    TRozhraniCteckyServisForm& servis = servisForm();
    // The service window keeps its own copy of the ID, so later changes to the unit list do not
    // reach it until it is opened again.
    servis.setUnitId(host_.context().units[*index].id);
    runner_(servis);
}

void TRozhraniCteckyForm::chooseSound(QLineEdit& edit) {
    // The chooser starts from the edit's value when it is a range edit and from 0 otherwise; the
    // chosen number is written as text and checked only by the next "Změnit".
    const auto* range = qobject_cast<TRangeEdit*>(&edit);
    if (const std::optional<int> chosen = host_.chooseSound(&edit, range ? range->value() : 0))
        edit.setText(QString::number(*chosen));
}

void TRozhraniCteckyForm::sndAutoOpenSBClick() {
    chooseSound(*ui_->sndAutoOpenEdit);
}

void TRozhraniCteckyForm::sndOpenSBClick() {
    chooseSound(*ui_->sndOpenEdit);
}

void TRozhraniCteckyForm::sndDeniedSBClick() {
    chooseSound(*ui_->sndDeniedEdit);
}

bool TRozhraniCteckyForm::saveToFile(const QString& path) {
    IniFile ini;
    // Each key is written from the control whose object name the key table gives; a control not
    // found is left out of the file.
    for (const InterfaceFileKey& k : InterfaceFileTextKeys())
        if (const QWidget* control = findChild<QWidget*>(QString::fromLatin1(k.control)))
            ini.writeString(kInterfaceFileSection, QString::fromLatin1(k.key), controlText(*control));
    for (const InterfaceFileKey& k : InterfaceFileFlagKeys())
        if (const auto* box = findChild<QCheckBox*>(QString::fromLatin1(k.control)))
            ini.writeBool(kInterfaceFileSection, QString::fromLatin1(k.key), box->isChecked());
    ini.writeString(kInterfaceFileSection, kInterfaceFileCodeTableKey,
                    CodeTableToText(host_.context().currentCodeTable));
    QString error;
    IniFile::SaveOptions options;
    options.ownerOnly = true; // the unit's password and code table
    if (!ini.save(path, options, &error)) {
        host_.interaction().showError(QStringLiteral("Chyba při ukládání souboru %1\r\n%2").arg(path, error));
        return false;
    }
    return true;
}

bool TRozhraniCteckyForm::loadFromFile(const QString& path) {
    IniFile ini;
    if (!ini.load(path)) {
        host_.interaction().showError(QStringLiteral("Soubor %1 nelze načíst").arg(path));
        return false;
    }
    // A key missing from the file falls back to the control's current text or state, so a partial
    // file changes only what it holds.
    for (const InterfaceFileKey& k : InterfaceFileTextKeys())
        if (QWidget* control = findChild<QWidget*>(QString::fromLatin1(k.control)))
            setText(*control,
                    ini.readString(kInterfaceFileSection, QString::fromLatin1(k.key), controlText(*control)));
    for (const InterfaceFileKey& k : InterfaceFileFlagKeys())
        if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(k.control)))
            box->setChecked(
                ini.readBool(kInterfaceFileSection, QString::fromLatin1(k.key), box->isChecked()));
    // Without the key the current code table stays; loading a file changes only the controls and
    // this table, never the unit record until "Změnit".
    if (ini.valueExists(kInterfaceFileSection, kInterfaceFileCodeTableKey))
        host_.context().currentCodeTable =
            CodeTableFromText(ini.readString(kInterfaceFileSection, kInterfaceFileCodeTableKey));
    return true;
}

void TRozhraniCteckyForm::OpenButtonClick() {
    // The dialog runs at the click; loading and saving wait for host_.whenIdle.
    if (const std::optional<QString> path = chosenFile(*OpenDialog1, runner_))
        host_.whenIdle([this, path = *path] { loadFromFile(path); });
}

void TRozhraniCteckyForm::SaveButtonClick() {
    if (const std::optional<QString> path = chosenFile(*SaveDialog1, runner_))
        host_.whenIdle([this, path = *path] { saveToFile(path); });
}

} // namespace vesk
