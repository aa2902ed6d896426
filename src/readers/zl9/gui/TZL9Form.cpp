/*
 * The ZL9 settings dialog. It shows a unit's TZL9 record in controls, mostly through the shared
 * field table, and handles the relay pairs, "Doplňková ID" rows, timer option groups, messages and
 * keypad code itself. "Změnit" (TakeZl9Form) checks every control in window order into a copy of
 * the record and commits the copy to the unit record only when all checks pass. Read and Write run
 * ReadZl9 and WriteZl9 as host operations: a worker lambda and a completion lambda share a result
 * through a shared_ptr. The current code table lives in the DeviceContext and is shared between
 * showing, saving and taking the record.
 */
#include "readers/zl9/gui/TZL9Form.h"

#include "base/IniFile.h"
#include "cipher/CodeTableFile.h"
#include "link/AdapterKinds.h"
#include "readers/ReaderItems.h"
#include "readers/ReaderUnits.h"
#include "readers/gui/ReaderWindowUnits.h"
#include "readers/zl9/Zl9Fields.h"
#include "readers/zl9/Zl9Operations.h"
#include "readers/zl9/Zl9Text.h"
#include "session/DeviceContext.h"
#include "session/UnitIdChange.h"
#include "session/gui/FieldControls.h"
#include "session/gui/UnitWindowActions.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_TZL9Form.h"
#include "widgets/gui/FileDialogs.h"
#include "widgets/gui/FormRoutines.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"
#include "widgets/gui/SecondaryWindow.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vesk {

namespace {

// Section and key under which the window's own files keep the code table.
const QString kZl9Section = QStringLiteral("ZL9");
const QString kCodeTableKey = QStringLiteral("CodeTable");

// The steps of "Změnit" that are plain fields of the table, by key, in the window's order.
const QStringList kBasicChecks = {
    QStringLiteral("Oznamovat"), QStringLiteral("Sifrovani"),     QStringLiteral("PristupZamku"),
    QStringLiteral("CasRele1"),  QStringLiteral("CasRele2"),      QStringLiteral("PrideleniKodu"),
    QStringLiteral("Group"),     QStringLiteral("HavarieDevice"), QStringLiteral("Sirena"),
};
// Steps checked after Config, in window order.
const QStringList kInputChecks = {
    QStringLiteral("CasZakmitu"),     QStringLiteral("PocetAlarmu"),      QStringLiteral("IDRusiAlarm"),
    QStringLiteral("AktivaceAlarmu"), QStringLiteral("CasZmeny"),         QStringLiteral("PocetOpakovani"),
    QStringLiteral("DobaOpakovani"),  QStringLiteral("ZapomenoutSirenu"),
};
// Input masks, checked right after kInputChecks.
const QStringList kInputMasks = {
    QStringLiteral("NegaceVstupu"), QStringLiteral("AlarmInputs"), QStringLiteral("EnterInputs"),
    QStringLiteral("Z1Inputs1"),    QStringLiteral("Z1Inputs0"),   QStringLiteral("Z2Inputs1"),
    QStringLiteral("Z2Inputs0"),
};
// Action and timer fields, checked after the relay pairs.
const QStringList kActionChecks = {
    QStringLiteral("Akce1Komu"), QStringLiteral("Akce2Komu"), QStringLiteral("Akce1"),
    QStringLiteral("Akce2"),     QStringLiteral("Akce1OFF"),  QStringLiteral("Akce2OFF"),
    QStringLiteral("Casovac1"),  QStringLiteral("Casovac2"),
};
// Checked after the two messages.
const QStringList kByteMessageChecks = {QStringLiteral("AkceByteID"), QStringLiteral("AkceByteValue"),
                                        QStringLiteral("AkceHavarie1"), QStringLiteral("AkceHavarie0")};

// Member pointers let one loop reach both combo boxes of a pair and the record byte that packs
// them.
struct RelayPair {
    QComboBox* Ui::TZL9Form::*a;
    QComboBox* Ui::TZL9Form::*b;
    int32_t TZL9::*member;
    const char* label; // UTF-8
};
// The order here is also the order in which takeFields checks the pairs.
constexpr RelayPair kRelayPairs[] = {
    {&Ui::TZL9Form::ReleCodeACB, &Ui::TZL9Form::ReleCodeBCB, &TZL9::ReleCode, "Zadání kódu"},
    {&Ui::TZL9Form::ReleCodeOKACB, &Ui::TZL9Form::ReleCodeOKBCB, &TZL9::ReleCodeOK, "Potvrzení kódu"},
    {&Ui::TZL9Form::ReleTelefonACB, &Ui::TZL9Form::ReleTelefonBCB, &TZL9::ReleTelefon, "Volání z telefonu"},
    {&Ui::TZL9Form::ReleCallACB, &Ui::TZL9Form::ReleCallBCB, &TZL9::ReleCall, "Volání"},
    {&Ui::TZL9Form::ReleAlarmACB, &Ui::TZL9Form::ReleAlarmBCB, &TZL9::ReleAlarm, "Alarm"},
    {&Ui::TZL9Form::ReleAlarmDisACB, &Ui::TZL9Form::ReleAlarmDisBCB, &TZL9::ReleAlarmDis, "Ukončení alarmu"},
    {&Ui::TZL9Form::ReleOpenACB, &Ui::TZL9Form::ReleOpenBCB, &TZL9::ReleOpen, "Příkaz otevření"},
};

// One row of "Doplňková ID".
struct DidRow {
    TRangeEdit* id;
    TRangeEdit* virt;
    QComboBox* a;
    QComboBox* b;
    int32_t TZL9::*idMember;
    int32_t TZL9::*virtMember;
    int32_t TZL9::*releMember;
};
// Built fresh from the UI on each call. A row's position in the array plus one is the number used
// in its error labels.
std::array<DidRow, 4> didRows(Ui::TZL9Form& u) {
    return {{
        {u.DIDEdit1, u.DVirtEdit1, u.DReleACB1, u.DReleBCB1, &TZL9::DidId1, &TZL9::DidVirt1, &TZL9::DidRele1},
        {u.DIDEdit2, u.DVirtEdit2, u.DReleACB2, u.DReleBCB2, &TZL9::DidId2, &TZL9::DidVirt2, &TZL9::DidRele2},
        {u.DIDEdit3, u.DVirtEdit3, u.DReleACB3, u.DReleBCB3, &TZL9::DidId3, &TZL9::DidVirt3, &TZL9::DidRele3},
        {u.DIDEdit4, u.DVirtEdit4, u.DReleACB4, u.DReleBCB4, &TZL9::DidId4, &TZL9::DidVirt4, &TZL9::DidRele4},
    }};
}

void showRelayPair(QComboBox& a, QComboBox& b, int32_t pair) {
    SetComboValue(a, Zl9RelayA(pair));
    SetComboValue(b, Zl9RelayB(pair));
}

// What "Přečíst" brings back to the window.
struct Zl9ReadResult {
    // record stays empty when the read failed; access is filled either way.
    std::optional<TZL9> record;
    ReaderAccess access;
};

} // namespace

TZL9Form::TZL9Form(UnitWindowHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<Ui::TZL9Form>()), runner_(execDialogRunner()) {
    // Combo and check-group items are added before the field ranges are applied and the defaults
    // are shown, so that setting values finds the items.
    ui_->setupUi(this);
    setModal(false);
    const QStringList filters{QStringLiteral("Soubory ZL9 (*.ZL9)")};
    OpenDialog1 =
        makeFileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen, filters, QStringLiteral("ZL9"));
    SaveDialog1 =
        makeFileDialog(this, "SaveDialog1", QFileDialog::AcceptSave, filters, QStringLiteral("ZL9"));
    const QString tableFilter = QString::fromUtf8(kCodeTableFilter);
    OpenDialog2 = makeFileDialog(this, "OpenDialog2", QFileDialog::AcceptOpen, {tableFilter},
                                 QString::fromUtf8(kCodeTableSuffix), QString::fromUtf8(kLoadCodeTableTitle));
    SaveDialog2 = makeFileDialog(this, "SaveDialog2", QFileDialog::AcceptSave, {tableFilter},
                                 QString::fromUtf8(kCodeTableSuffix), QString::fromUtf8(kSaveCodeTableTitle));

    Ui::TZL9Form& u = *ui_;
    u.SifrovaniCB->addItems(Zl9CipherItems());
    u.PristupZamkuCB->addItems(LockAccessItems());
    for (const RelayPair& p : kRelayPairs) {
        (u.*p.a)->addItems(Zl9RelayItems());
        (u.*p.b)->addItems(Zl9RelayItems());
    }
    for (const DidRow& row : didRows(u)) {
        row.a->addItems(Zl9RelayItems());
        row.b->addItems(Zl9RelayItems());
    }
    for (QComboBox* c :
         {u.AkceACB, u.AkceBCB, u.AkceAOffCB, u.AkceBOffCB, u.AkceHavarie1CB, u.AkceHavarie0CB})
        c->addItems(Zl9ActionItems());
    u.ParamCasovaceACG->setItems(Zl9TimerOptionItems());
    u.ParamCasovaceBCG->setItems(Zl9TimerOptionItems());
    // The unit keeps 16 bytes of each text.
    for (QLineEdit* e : {u.HesloEdit, u.PopisEdit, u.TextAlarmuEdit})
        e->setMaxLength(static_cast<int>(kZl9TextBytes));
    // The code edit is limited to kZl9CodeDigits characters.
    u.CodeEdit->setMaxLength(static_cast<int>(kZl9CodeDigits));
    applyFieldRanges(*this, Zl9Fields());
    u.IDEdit->setRange(UnitList::kMinId, UnitList::kMaxId);

    connect(u.ZmenitButton, &QPushButton::clicked, this, &TZL9Form::ZmenitButtonClick);
    connect(u.ReadButton, &QPushButton::clicked, this, &TZL9Form::ReadButtonClick);
    connect(u.WriteButton, &QPushButton::clicked, this, &TZL9Form::WriteButtonClick);
    connect(u.OpenButton, &QPushButton::clicked, this, &TZL9Form::OpenButtonClick);
    connect(u.SaveButton, &QPushButton::clicked, this, &TZL9Form::SaveButtonClick);
    connect(u.LoadSTBtn, &QPushButton::clicked, this, &TZL9Form::LoadSTBtnClick);
    connect(u.SaveSTBtn, &QPushButton::clicked, this, &TZL9Form::SaveSTBtnClick);
    connect(u.PristupBtn, &QPushButton::clicked, this, &TZL9Form::PristupBtnClick);
    connect(u.ExistButton, &QPushButton::clicked, this, &TZL9Form::ExistButtonClick);
    connect(u.HWIDButton, &QPushButton::clicked, this, &TZL9Form::HWIDButtonClick);
    connect(u.HelpButton, &QPushButton::clicked, this, &TZL9Form::HelpButtonClick);

    // Starts with a default-constructed record's values.
    showControls(TZL9{});
}

TZL9Form::~TZL9Form() = default;

void TZL9Form::showEvent(QShowEvent* event) {
    placeSecondaryWindow(*this);
    QDialog::showEvent(event);
}

// A unit without a ZL9 settings record is shown with default values.
void TZL9Form::showUnit(size_t index) {
    const TSeznamZarizeni& unit = host_.context().units[index];
    ui_->NadpisLabel->setText(unitListLine(unit));
    ui_->IDEdit->setValue(unit.id);
    const TZL9* record = unit.settingsAs<TZL9>();
    ShowZl9Record(record ? *record : TZL9{});
}

void TZL9Form::ShowZl9Record(const TZL9& r) {
    // The shown record's code table becomes the shared current table, which the code-table buttons
    // and takeFields use.
    host_.context().currentCodeTable = r.CodeTable;
    showControls(r);
}

void TZL9Form::showControls(const TZL9& r) {
    Ui::TZL9Form& u = *ui_;
    const FieldTable<TZL9>& table = Zl9Fields();
    showFields(*this, table, r);
    for (const RelayPair& p : kRelayPairs)
        showRelayPair(*(u.*p.a), *(u.*p.b), r.*p.member);
    for (const DidRow& row : didRows(u))
        showRelayPair(*row.a, *row.b, r.*row.releMember);
    u.ParamCasovaceACG->setMask(static_cast<uint32_t>(r.ParamCasovace1));
    u.ParamCasovaceBCG->setMask(static_cast<uint32_t>(r.ParamCasovace2));
    // These keys are always in the table, so find is not checked for null.
    u.Zprava1Edit->setText(table.find(u"Zprava1")->text(r));
    u.Zprava2Edit->setText(table.find(u"Zprava2")->text(r));
    u.PovolenaIDEdit->setText(table.find(u"PovolenaIDCall")->text(r));
    // The window shows the code as digits, not as the table's hex text.
    u.CodeEdit->setText(Zl9CodeText(r.Code));
    u.HesloEdit->setText(r.Heslo);
    u.PopisEdit->setText(r.Popis);
    u.TextAlarmuEdit->setText(r.TextAlarmu);
}

std::optional<size_t> TZL9Form::selectedUnit() {
    return SelectedReaderUnit(host_);
}

std::optional<size_t> TZL9Form::checkedUnit() {
    return CheckedReaderUnit(host_, *this, UnitZL9);
}

// Returns the result of RefuseControl.
bool TZL9Form::failAt(QWidget& control, const QString& text) {
    return RefuseControl(host_.interaction(), control, text);
}

// A relay's choice must fit its four bits: a larger typed number would change the other relay.
bool TZL9Form::takeRelayPair(QComboBox& a, QComboBox& b, const QString& labelA, const QString& labelB,
                             int32_t& pair) {
    Interaction& ui = host_.interaction();
    int32_t choiceA = 0;
    int32_t choiceB = 0;
    // A is checked alone, paired with B = 0, so that an A value out of range is reported on A's
    // combo box rather than on B's.
    if (!ReadComboValue(ui, a, 0, 255, labelA, choiceA))
        return false;
    if (!Zl9RelayPair(choiceA, 0))
        return failAt(a, Zl9RelayErrorText(labelA));
    if (!ReadComboValue(ui, b, 0, 255, labelB, choiceB))
        return false;
    const std::optional<int32_t> byte = Zl9RelayPair(choiceA, choiceB);
    if (!byte)
        return failAt(b, Zl9RelayErrorText(labelB));
    pair = *byte;
    return true;
}

// Every check in the order of the window; the first bad value stops it.
bool TZL9Form::takeFields(TZL9& r) {
    Interaction& ui = host_.interaction();
    Ui::TZL9Form& u = *ui_;
    const FieldTable<TZL9>& table = Zl9Fields();
    // The record's current value goes to takeFieldValue, and the member is changed only when a
    // value comes back.
    auto number = [&](const QString& key) {
        const auto* f = table.find(key);
        const std::optional<int32_t> v = takeFieldValue(*this, *f, ui, r.*f->member);
        if (v)
            r.*f->member = *v;
        return v.has_value();
    };
    auto numbers = [&](const QStringList& keys) {
        for (const QString& key : keys)
            if (!number(key))
                return false;
        return true;
    };
    // setStored runs the table's own parser for the key and returns its refusal text.
    auto custom = [&](const char16_t* key, QLineEdit& edit) {
        if (const std::optional<QString> refused = table.setStored(*table.find(key), edit.text(), r))
            return failAt(edit, *refused);
        return true;
    };

    // The members of r are set as each check passes, so a failure leaves r partly updated;
    // TakeZl9Form works on a copy, so that is harmless.
    if (!numbers(kBasicChecks))
        return false;
    r.Heslo = u.HesloEdit->text();
    r.Popis = u.PopisEdit->text();
    if (!number(QStringLiteral("Config")) || !numbers(kInputChecks) || !numbers(kInputMasks))
        return false;
    for (const RelayPair& p : kRelayPairs) {
        const QString label = QString::fromUtf8(p.label);
        if (!takeRelayPair(*(u.*p.a), *(u.*p.b), label + QStringLiteral(" A"), label + QStringLiteral(" B"),
                           r.*p.member))
            return false;
    }
    if (!numbers(kActionChecks))
        return false;
    // Only the low eight bits of each mask are kept.
    r.ParamCasovace1 = static_cast<int32_t>(u.ParamCasovaceACG->mask() & 0xFF);
    r.ParamCasovace2 = static_cast<int32_t>(u.ParamCasovaceBCG->mask() & 0xFF);
    if (!custom(u"Zprava1", *u.Zprava1Edit) || !custom(u"Zprava2", *u.Zprava2Edit) ||
        !numbers(kByteMessageChecks))
        return false;
    // The alarm text is cut to kZl9TextBytes characters here, while the password and name rely on
    // the edit's maximum length.
    r.TextAlarmu = u.TextAlarmuEdit->text().left(static_cast<int>(kZl9TextBytes));
    if (!ParseByteList(ui, *u.PovolenaIDEdit, QStringLiteral("Povolená ID pro volání"), r.PovolenaIDCall))
        return false;
    const std::array<DidRow, 4> rows = didRows(u);
    for (const DidRow& row : rows)
        if (!CheckRangeEdit(ui, *row.id, QStringLiteral("Doplňková ID/ID/%1").arg(&row - rows.data() + 1),
                            r.*row.idMember))
            return false;
    for (const DidRow& row : rows)
        if (!CheckRangeEdit(ui, *row.virt,
                            QStringLiteral("Doplňková ID/Virtuální/%1").arg(&row - rows.data() + 1),
                            r.*row.virtMember))
            return false;
    for (const DidRow& row : rows) {
        const QString n = QString::number(&row - rows.data() + 1);
        if (!takeRelayPair(*row.a, *row.b, QStringLiteral("Doplňková ID/Relé A/") + n,
                           QStringLiteral("Doplňková ID/Relé B/") + n, r.*row.releMember))
            return false;
    }
    // A code with a character that is no digit cannot be typed on the keypad; it is stored only
    // when the user wants that.
    Zl9Code code{};
    // Only result 2 offers to keep the code anyway; result 0 takes it as it is, and any other
    // result refuses.
    switch (ParseDigitString(ui, *u.CodeEdit, QStringLiteral("Číselný kód"), code)) {
    case 0:
        break;
    case 2:
        if (ui.ask(QStringLiteral("Chcete povolit neplatné heslo?"), Buttons::YesNo) == Answer::Yes)
            break;
        FocusInvalidControl(*u.CodeEdit);
        return false;
    default:
        FocusInvalidControl(*u.CodeEdit);
        return false;
    }
    r.Code = code;
    // The record takes the shared current code table as it stands at this moment.
    r.CodeTable = host_.context().currentCodeTable;
    return true;
}

// changed_ is cleared first, so it is true only after a successful commit.
bool TZL9Form::TakeZl9Form() {
    changed_ = false;
    const std::optional<size_t> index = checkedUnit();
    if (!index)
        return false;
    DeviceContext& ctx = host_.context();
    Ui::TZL9Form& u = *ui_;
    // 255 is the PC's own address on the bus; no unit may have it.
    if (!u.IDEdit->isOK())
        return failAt(*u.IDEdit, QStringLiteral("Chybně zadané ID (1-254)"));
    // A duplicate ID is refused with the cursor left on the ID edit.
    if (ctx.units.checkDuplicate(*index, u.IDEdit->value(), host_.interaction())) {
        FocusInvalidControl(*u.IDEdit);
        return false;
    }
    TSeznamZarizeni& unit = ctx.units[*index];
    // The fields are checked into a copy, so a refused check leaves the unit's stored record
    // untouched.
    TZL9 r = *unit.settingsAs<TZL9>();
    if (!takeFields(r))
        return false;
    // The name, password and code table live in the unit record as well, so the unit list shows
    // the new values.
    unit.name = r.Popis;
    unit.password = r.Heslo;
    unit.codeTable = r.CodeTable;
    unit.id = u.IDEdit->value();
    *unit.settingsAs<TZL9>() = r;
    changed_ = true;
    u.NadpisLabel->setText(unitListLine(unit));
    host_.refreshUnitList();
    return true;
}

void TZL9Form::ZmenitButtonClick() {
    // whenIdle defers the step until the host is idle.
    host_.whenIdle([this] { TakeZl9Form(); });
}

void TZL9Form::ReadButtonClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = selectedUnit();
        if (!index)
            return;
        // The password is read from the edit now, before the operation starts, so a later edit
        // does not affect this read.
        const QString password = ui_->HesloEdit->text();
        // Shared between the worker lambda, which fills it, and the completion lambda, which reads
        // it.
        auto read = std::make_shared<Zl9ReadResult>();
        host_.runOperation(
            this,
            [index = *index, password, read](DeviceContext& ctx) {
                TZL9 record;
                if (ReadZl9(ctx, index, password, record, &read->access))
                    read->record = record;
            },
            [this, read, password] {
                // A granted login is kept even when the images then fail to read; WriteButtonClick
                // later uses its password.
                if (read->access.granted()) {
                    loginLevel_ = read->access.level;
                    loginKey_ = read->access.key;
                    loginPassword_ = password;
                }
                if (read->record)
                    ShowZl9Record(*read->record);
            });
    });
}

void TZL9Form::WriteButtonClick() {
    host_.whenIdle([this] {
        DeviceContext& ctx = host_.context();
        if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
            return;
        // The unit answers at its old ID, with its old password, until it restarts.
        const std::optional<size_t> index = host_.selectedUnit();
        const bool listed = index && *index < ctx.units.size();
        const int oldId = listed ? ctx.units[*index].id : 0;
        // The password of the last granted read login is used; if there is none, the unit record's
        // stored password is used instead.
        const QString last = loginPassword_.isEmpty() && listed ? ctx.units[*index].password : loginPassword_;
        if (!TakeZl9Form())
            return;
        auto written = std::make_shared<bool>(false);
        host_.runOperation(
            this,
            [index = *index, oldId, last, written](DeviceContext& c) {
                *written = WriteZl9(c, index, oldId, last);
            },
            [this, written] {
                // The unit list is redrawn only after a successful write.
                if (*written)
                    host_.refreshUnitList();
            });
    });
}

void TZL9Form::ExistButtonClick() {
    CheckSelectedUnit(
        host_, this, [this] { return selectedUnit(); }, UnitZL9);
}

void TZL9Form::HWIDButtonClick() {
    // After the ID change, TakeZl9Form is called so the window's values are committed to the
    // record.
    ChangeSelectedUnitId(
        host_, this, [this] { return selectedUnit(); }, [this] { return ui_->IDEdit->value(); }, UnitZL9,
        [this] { TakeZl9Form(); });
}

void TZL9Form::HelpButtonClick() {
    const QTabWidget& tabs = *ui_->PageControl1;
    // The help page is chosen by the current tab's title, for example "ZL9/" + title + ".html".
    openHelp(host_.interaction(),
             QStringLiteral("ZL9/") + tabs.tabText(tabs.currentIndex()) + QStringLiteral(".html"));
}

void TZL9Form::LoadSTBtnClick() {
    LoadCurrentCodeTable(host_, *OpenDialog2, runner_);
}

void TZL9Form::SaveSTBtnClick() {
    SaveCurrentCodeTable(host_, *SaveDialog2, runner_);
}

void TZL9Form::PristupBtnClick() {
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
        // Escape counts as No.
        box.setEscapeButton(QMessageBox::No);
        runner_(box);
        if (box.clickedButton() != box.button(QMessageBox::Yes))
            return;
        // Runs only after an explicit Yes.
        host_.runOperation(this,
                           [index = *index](DeviceContext& ctx) { ClearReaderAccess(ctx, index, UnitZL9); });
    });
}

bool TZL9Form::saveToFile(const QString& path) {
    Interaction& ui = host_.interaction();
    IniFile ini;
    SaveFormToIni(ui, *this, ini);
    // The form saves its controls, and the current code table is added to the same INI.
    ini.writeString(kZl9Section, kCodeTableKey, CodeTableToText(host_.context().currentCodeTable));
    QString error;
    IniFile::SaveOptions options;
    options.ownerOnly = true; // the keypad code, the password and the code table
    if (!ini.save(path, options, &error)) {
        ui.showError(QStringLiteral("Chyba při ukládání souboru %1\r\n%2").arg(path, error));
        return false;
    }
    return true;
}

bool TZL9Form::loadFromFile(const QString& path) {
    Interaction& ui = host_.interaction();
    IniFile ini;
    if (!ini.load(path)) {
        ui.showError(QStringLiteral("Soubor %1 nelze načíst").arg(path));
        return false;
    }
    LoadFormFromIni(ui, *this, ini);
    // A file without a code table keeps the current one.
    if (ini.valueExists(kZl9Section, kCodeTableKey))
        host_.context().currentCodeTable = CodeTableFromText(ini.readString(kZl9Section, kCodeTableKey));
    return true;
}

void TZL9Form::OpenButtonClick() {
    // The file dialog runs at once; the loading itself waits until the host is idle.
    if (const std::optional<QString> path = chosenFile(*OpenDialog1, runner_))
        host_.whenIdle([this, path = *path] { loadFromFile(path); });
}

void TZL9Form::SaveButtonClick() {
    // Same as opening: the dialog runs at once, and the save waits until the host is idle.
    if (const std::optional<QString> path = chosenFile(*SaveDialog1, runner_))
        host_.whenIdle([this, path = *path] { saveToFile(path); });
}

} // namespace vesk
