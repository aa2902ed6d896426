/*
 * Cards page of the version 1 controller window: a grid of card rows on a CardGridModel, with
 * buttons and a context menu to read and write a unit's cards, edit and move rows, and load or
 * save CSV files. The grid is a working copy, and takeCards checks its rows and stores them into
 * the selected unit's record before a write or a template copy. Device work goes through the
 * host's runOperation, which takes a worker lambda on a DeviceContext and then a completion lambda
 * that updates the page. In the "Auto iButton" source mode, a 500 ms timer polls the configurator
 * in the background and appends each new iButton it reports.
 */
#include "controllers/ardel1/gui/ArdelV1CardsPage.h"

#include "controllers/ControllerTemplates.h"
#include "controllers/ardel1/ArdelV1Operations.h"
#include "controllers/ardel1/gui/TKartaForm.h"
#include "controllers/ardel1/gui/V1CardGrid.h"
#include "controllers/gui/CardGridDelegate.h"
#include "controllers/gui/CardGridModel.h"
#include "controllers/gui/CardGridSearch.h"
#include "controllers/gui/CardRowClipboard.h"
#include "link/AdapterKinds.h"
#include "link/ArdelV1Protocol.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_ArdelV1CardsPage.h"
#include "widgets/gui/FileDialogs.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/HelpOpener.h"

#include <QActionGroup>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace vesk {

namespace {

// Shown by checkedUnit when the selected record is not a version 1 unit; kLostSelection is shown
// when no valid unit is selected.
const QString kWrongRecord = QStringLiteral("Došlo k neočekávané chybě:Ztráta pointeru nebo neplatný typ");
const QString kLostSelection =
    QStringLiteral("Došlo k neočekávané chybě:MainListBox ztratil vybranou položku");
const QString kAlreadyThere = QStringLiteral("Karta již v systému existuje, nebyla přidána");
const QString kBadId = QStringLiteral("Neplatné ID karty");
// Poll period of the Auto iButton mode.
constexpr int kAutoIButtonMs = 500;

// The object name lets code find the action later, as takeCards does when it searches the menu by
// name.
QAction* addNamedAction(QMenu& menu, const char* name, const QString& text) {
    QAction* action = menu.addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A type name that maps to a medium decides the medium. Failing that, the ID's length decides: an
// ID with two hex digits per byte of V1CardIdBytes(2) counts as an iButton, and any other length
// counts as a card.
V1Medium mediumOf(const V1PresentedMedium& medium) {
    if (const std::optional<int> code = V1CardTypeCode(medium.typeName))
        if (V1CardMedium(*code) != V1Medium::None)
            return V1CardMedium(*code);
    return medium.id.size() == 2 * V1CardIdBytes(2) ? V1Medium::IButton : V1Medium::Card;
}

} // namespace

ArdelV1CardsPage::ArdelV1CardsPage(UnitWindowHost& host, QWidget* parent)
    : QWidget(parent), host_(host), ui_(std::make_unique<Ui::ArdelV1CardsPage>()),
      runner_(execDialogRunner()) {
    ui_->setupUi(this);
    model_ = new CardGridModel(V1CardColumns(), this);
    QTableView& view = *ui_->KartySG;
    view.setModel(model_);
    view.setItemDelegate(new CardGridDelegate(*model_, &view));
    // Fixed row heights and column widths: the view never measures thousands of rows.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font height plus 6 pixels.
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.horizontalHeader()->setStretchLastSection(true);
    view.setColumnWidth(kV1TypeColumn, 130);
    view.setColumnWidth(kV1IdColumn, 230);
    view.setWordWrap(false);

    cardForm_ = new TKartaForm(this);
    // The order of these filters matters: OpenButtonClick turns the chosen filter's index plus one
    // into the import mode.
    OpenDialog2 = makeFileDialog(this, "OpenDialog2", QFileDialog::AcceptOpen,
                                 {QStringLiteral("Načíst soubor (*.csv)"),
                                  QStringLiteral("Přidat soubor (ponechat původní) (*.csv)"),
                                  QStringLiteral("Přidat soubor (přepsat novými) (*.csv)"),
                                  QStringLiteral("Importovat soubor verze 2011 (*.csv)")},
                                 QStringLiteral("csv"));
    SaveDialog2 =
        makeFileDialog(this, "SaveDialog2", QFileDialog::AcceptSave,
                       {QStringLiteral("Soubor oddělený středníky (*.csv)")}, QStringLiteral("csv"));
    // The timer only starts from MenuDataAutoiButtonClick, or again after an error box in the
    // poll.
    iButtonTimer = new QTimer(this);
    iButtonTimer->setObjectName(QStringLiteral("iButtonTimer"));
    iButtonTimer->setInterval(kAutoIButtonMs);
    connect(iButtonTimer, &QTimer::timeout, this, &ArdelV1CardsPage::iButtonTimerTimer);
    buildMenu();

    // The search edit stays hidden until Ctrl+F; eventFilter hides it again on Escape or when it
    // loses focus.
    ui_->SearchEdit->hide();
    ui_->SearchEdit->installEventFilter(this);
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &view);
    // The shortcut fires only while the grid or one of its children has focus.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        ui_->SearchEdit->show();
        ui_->SearchEdit->setFocus();
    });
    connect(ui_->SearchEdit, &QLineEdit::textChanged, this, &ArdelV1CardsPage::searchChanged);

    // The count label follows every insert, removal and reset of the model.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ArdelV1CardsPage::updateCount);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &ArdelV1CardsPage::updateCount);
    connect(model_, &QAbstractItemModel::modelReset, this, &ArdelV1CardsPage::updateCount);

    connect(ui_->PrecistKartyBtn, &QPushButton::clicked, this, &ArdelV1CardsPage::PrecistKartyBtnClick);
    connect(ui_->ZapsatKartyBtn, &QPushButton::clicked, this, &ArdelV1CardsPage::ZapsatKartyBtnClick);
    connect(ui_->PotvrditBtn, &QPushButton::clicked, this, &ArdelV1CardsPage::PotvrditBtnClick);
    connect(ui_->VzorBtn, &QPushButton::clicked, this, &ArdelV1CardsPage::VzorBtnClick);
    connect(ui_->PridatPosledniBtn, &QPushButton::clicked, this, &ArdelV1CardsPage::PridatPosledniBtnClick);
    connect(ui_->NahraditBtn, &QPushButton::clicked, this, &ArdelV1CardsPage::NahraditBtnClick);
    connect(ui_->UpBtn, &QPushButton::clicked, this, &ArdelV1CardsPage::UpBtnClick);
    connect(ui_->DownBtn, &QPushButton::clicked, this, &ArdelV1CardsPage::DownBtnClick);
    connect(ui_->SumBtn, &QPushButton::clicked, this, &ArdelV1CardsPage::SumBtnClick);
    connect(ui_->OpenButton, &QPushButton::clicked, this, &ArdelV1CardsPage::OpenButtonClick);
    connect(ui_->SaveButton, &QPushButton::clicked, this, &ArdelV1CardsPage::SaveButtonClick);
    connect(ui_->NapovedaR3, &QPushButton::clicked, this, &ArdelV1CardsPage::NapovedaR3Click);
    updateCount();
}

ArdelV1CardsPage::~ArdelV1CardsPage() = default;

void ArdelV1CardsPage::buildMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu& m = *PopupMenu1;
    connect(addNamedAction(m, "Upravit", QStringLiteral("Upravit")), &QAction::triggered, this,
            &ArdelV1CardsPage::UpravitClick);
    connect(addNamedAction(m, "Pridat", QStringLiteral("Přidat")), &QAction::triggered, this,
            &ArdelV1CardsPage::PridatClick);
    connect(addNamedAction(m, "Odstranit", QStringLiteral("Odstranit")), &QAction::triggered, this,
            &ArdelV1CardsPage::OdstranitClick);
    connect(addNamedAction(m, "PridatPosledni", QStringLiteral("Přidat poslední")), &QAction::triggered, this,
            &ArdelV1CardsPage::PridatPosledniBtnClick);
    connect(addNamedAction(m, "Vymazat", QStringLiteral("Vymazat seznam")), &QAction::triggered, this,
            &ArdelV1CardsPage::VymazatClick);
    m.addSeparator();

    QMenu* forms = m.addMenu(QStringLiteral("Zobrazit jako"));
    forms->setObjectName(QStringLiteral("ZobrazitJako"));
    auto* formGroup = new QActionGroup(forms);
    // The form actions share one exclusive group, and the one matching the model's current ID form
    // starts checked.
    for (const CardIdFormItem& item : V1CardIdFormItems()) {
        QAction* action = addNamedAction(*forms, item.action, item.caption);
        action->setCheckable(true);
        action->setChecked(item.form == model_->idForm());
        formGroup->addAction(action);
        // The form is captured by value, so each action sets its own form.
        connect(action, &QAction::triggered, this, [this, form = item.form] { model_->setIdForm(form); });
    }

    QMenu* data = m.addMenu(QStringLiteral("Data z konfigurátoru"));
    data->setObjectName(QStringLiteral("DataZKonfiguratoru"));
    auto* sourceGroup = new QActionGroup(data);
    // The three data sources are exclusive, with Vesk checked at the start.
    MenuDataVesk = addNamedAction(*data, "MenuDataVesk", QStringLiteral("Vesk"));
    MenuDataiButton = addNamedAction(*data, "MenuDataiButton", QStringLiteral("iButton"));
    MenuDataAutoiButton = addNamedAction(*data, "MenuDataAutoiButton", QStringLiteral("Auto iButton"));
    for (QAction* action : {MenuDataVesk, MenuDataiButton, MenuDataAutoiButton}) {
        action->setCheckable(true);
        sourceGroup->addAction(action);
    }
    MenuDataVesk->setChecked(true);
    connect(MenuDataVesk, &QAction::triggered, this, [this] { setSource(Source::Controller); });
    connect(MenuDataiButton, &QAction::triggered, this, [this] { setSource(Source::IButton); });
    // Auto iButton goes through its own handler because it must also reset lastAutoId_ and start
    // the timer.
    connect(MenuDataAutoiButton, &QAction::triggered, this, &ArdelV1CardsPage::MenuDataAutoiButtonClick);
    m.addSeparator();
    connect(addNamedAction(m, "KopirovatRadek", QStringLiteral("Kopírovat řádek")), &QAction::triggered, this,
            &ArdelV1CardsPage::KopirovatRadekClick);
    connect(addNamedAction(m, "VlozitRadek", QStringLiteral("Vložit řádek na konec")), &QAction::triggered,
            this, &ArdelV1CardsPage::VlozitRadekClick);

    // The request's position is in viewport coordinates, so it is mapped from the viewport to
    // place the menu.
    connect(ui_->KartySG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ui_->KartySG->viewport()->mapToGlobal(at)); });
}

QTableView& ArdelV1CardsPage::grid() {
    return *ui_->KartySG;
}

std::vector<QWidget*> ArdelV1CardsPage::secondaryWindows() {
    // Only the card form is reported as a secondary window.
    return {cardForm_};
}

// ---- showing and taking ----

void ArdelV1CardsPage::showUnit(size_t index) {
    // An index out of range leaves both the grid and shown_ unchanged.
    const UnitList& units = host_.context().units;
    if (index >= units.size())
        return;
    // Remembered for nonDeletableCount's last fallback.
    shown_ = index;
    showInGrid(units[index].cards);
    const int capacity = units[index].cardCapacity;
    // The tooltip shows the capacity only when it is positive, and is cleared otherwise.
    ui_->PocetLabel->setToolTip(capacity > 0 ? QStringLiteral("Maximum: %1").arg(capacity) : QString());
}

void ArdelV1CardsPage::showInGrid(const std::vector<TKarta>& cards) {
    model_->setRows(V1CardGridRows(cards));
}

void ArdelV1CardsPage::updateCount() {
    ui_->PocetLabel->setText(QStringLiteral("Počet:%1").arg(model_->rowCount()));
}

// Yields the selected index only when it is inside the unit list and the unit is version 1;
// otherwise it shows the matching error and yields nothing.
std::optional<size_t> ArdelV1CardsPage::checkedUnit() {
    const std::optional<size_t> index = host_.selectedUnit();
    const UnitList& units = host_.context().units;
    if (!index || *index >= units.size()) {
        host_.interaction().showError(kLostSelection);
        return std::nullopt;
    }
    if (units[*index].type != UnitArdelV1) {
        host_.interaction().showError(kWrongRecord);
        return std::nullopt;
    }
    return index;
}

// Only the configurator and the version 1 USB adapter can work with these cards; any other adapter
// gets a warning.
bool ArdelV1CardsPage::compatibleAdapter() {
    const int kind = host_.context().link.adapterKind();
    if (kind == AdapterConfigurator || kind == AdapterArdelV1Usb)
        return true;
    host_.interaction().showWarning(QString::fromUtf8(kV1IncompatibleHardware));
    return false;
}

// Turns the grid rows into cards. At the first bad row it shows the problem and returns false,
// leaving the unit's cards unchanged. On success it replaces the unit's whole card list.
bool ArdelV1CardsPage::takeCards() {
    const std::optional<size_t> index = checkedUnit();
    if (!index)
        return false;
    std::vector<TKarta> cards;
    if (const std::optional<V1CardProblem> problem = TakeV1CardRows(model_->rows(), cards)) {
        // The identifier the user must correct is the hex text, whatever the grid showed.
        if (problem->column == kV1IdColumn)
            for (QAction* action : PopupMenu1->findChildren<QAction*>(QStringLiteral("ZHardwaroveID")))
                action->trigger();
        selectRow(static_cast<int>(problem->row), problem->column);
        host_.interaction().showError(problem->message);
        ui_->KartySG->setFocus();
        return false;
    }
    host_.context().units[*index].cards = std::move(cards);
    return true;
}

// ---- device work ----

void ArdelV1CardsPage::endConfigurationIfAsked(DeviceContext& ctx, size_t index) {
    // Does nothing unless the autoEnd option is set. The USB adapter ends configuration through
    // the link, and any other adapter ends it on the bus with the unit's ID.
    if (!ctx.options.autoEnd || index >= ctx.units.size())
        return;
    if (ctx.link.adapterKind() == AdapterArdelV1Usb)
        EndV1Config(ctx.link);
    else
        ctx.bus.EndConfiguration(ctx.units[index].id);
}

void ArdelV1CardsPage::PrecistKartyBtnClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = checkedUnit();
        if (!index || !compatibleAdapter())
            return;
        // Auto iButton mode is switched off before the read starts.
        stopAutoIButton();
        host_.runOperation(
            window(),
            [index = *index](DeviceContext& ctx) {
                ctx.ui.progress().setCaption(QStringLiteral("Přečíst karty"));
                ctx.ui.progress().show();
                ReadV1Cards(ctx, index);
                endConfigurationIfAsked(ctx, index);
            },
            // Whatever came before a failure stays in the record and is shown.
            [this, index = *index] { showUnit(index); });
    });
}

// takeCards runs first, so the write sends what the grid holds, and a bad row stops it before any
// device work.
void ArdelV1CardsPage::ZapsatKartyBtnClick() {
    host_.whenIdle([this] {
        const std::optional<size_t> index = checkedUnit();
        if (!index || !compatibleAdapter() || !takeCards())
            return;
        stopAutoIButton();
        // The door option is read from the box before the operation starts and passed to the
        // worker by value.
        const bool openDoor = ui_->OPZCB->isChecked();
        host_.runOperation(window(), [index = *index, openDoor](DeviceContext& ctx) {
            ctx.ui.progress().setCaption(QStringLiteral("Zapsat karty"));
            ctx.ui.progress().show();
            // Configuration is ended only after a successful write.
            if (WriteV1Cards(ctx, index, openDoor))
                endConfigurationIfAsked(ctx, index);
        });
    });
}

void ArdelV1CardsPage::PotvrditBtnClick() {
    // Only stores the grid into the unit's record; nothing is sent to a device.
    host_.whenIdle([this] { takeCards(); });
}

void ArdelV1CardsPage::VzorBtnClick() {
    host_.whenIdle([this] {
        const Answer answer = host_.interaction().ask(
            QStringLiteral("Dojde k přepsání karet ve všech zařízení. Pokračovat ?\r\nZměna je pouze v "
                           "programu pro PC, pro fyzickou změnu je třeba zápis"),
            Buttons::YesNo);
        // takeCards has passed checkedUnit by this point, so selectedUnit below is known to hold a
        // value.
        if (answer != Answer::Yes || !takeCards())
            return;
        CopyCardsTemplate(host_.context().units, *host_.selectedUnit());
    });
}

// ---- the last presented medium ----

void ArdelV1CardsPage::PridatPosledniBtnClick() {
    // No row means the medium is appended.
    readLastMedium(std::nullopt);
}

// Replaces the current row's ID; does nothing without a current row.
void ArdelV1CardsPage::NahraditBtnClick() {
    const QModelIndex current = ui_->KartySG->currentIndex();
    if (!current.isValid())
        return;
    readLastMedium(current.row());
}

void ArdelV1CardsPage::readLastMedium(std::optional<int> replaceRow) {
    host_.whenIdle([this, replaceRow] {
        DeviceContext& ctx = host_.context();
        // Only the controller over the bus needs a unit; the other sources are the adapter itself.
        const bool needsUnit = ctx.link.adapterKind() == AdapterConfigurator && source_ == Source::Controller;
        std::optional<size_t> index = host_.selectedUnit();
        // For the controller over the bus, the index is replaced by the checked one, and a failed
        // check ends the call.
        if (needsUnit && !(index = checkedUnit()))
            return;
        // Both iButton sources read from the configurator.
        const V1CardSource source =
            source_ == Source::Controller ? V1CardSource::Controller : V1CardSource::ConfiguratorIButton;
        // Shared between the worker and the completion. If it is still empty when the completion
        // runs, the completion does nothing.
        auto read = std::make_shared<std::optional<V1MediumRead>>();
        host_.runOperation(
            window(),
            [read, source, index = index.value_or(SIZE_MAX)](DeviceContext& c) {
                *read = ReadV1LastMedium(c, index, source);
            },
            [this, read, replaceRow] {
                if (!*read)
                    return;
                // The result holds either an error message or the presented medium.
                if (const auto* message = std::get_if<QString>(&**read)) {
                    host_.interaction().showError(*message);
                    return;
                }
                takeMedium(std::get<V1PresentedMedium>(**read), replaceRow);
            });
    });
}

// An ID already in the grid is selected with a warning and never added twice. A valid row to
// replace keeps its name and gets the new ID. Otherwise a new row is appended, named after the
// current time.
void ArdelV1CardsPage::takeMedium(const V1PresentedMedium& medium, std::optional<int> replaceRow) {
    if (const std::optional<int> row = model_->findHardwareId(medium.id)) {
        selectRow(*row);
        host_.interaction().showWarning(kAlreadyThere);
        return;
    }
    // A row number past the end falls through to appending.
    if (replaceRow && *replaceRow < model_->rowCount()) {
        CardGridRow row = model_->rows()[static_cast<size_t>(*replaceRow)];
        row.hardwareId = medium.id;
        // The row keeps its class (master, delete, ...) and follows the new medium.
        if (const std::optional<int> code = V1CardTypeCode(row.cells[kV1TypeColumn]))
            if (V1CardMedium(*code) != V1Medium::None)
                row.cells[kV1TypeColumn] = V1CardTypeName(V1CardTypeForMedium(*code, mediumOf(medium)));
        model_->replaceRow(*replaceRow, row);
        selectRow(*replaceRow);
        return;
    }
    // The reader's type name is used when given; otherwise the name comes from the numeric type.
    const QString type = medium.typeName.isEmpty() ? V1CardTypeName(medium.type) : medium.typeName;
    selectRow(
        model_->appendRow(V1CardGridRow(type, medium.id, LastMediumName(QDateTime::currentDateTime()))));
}

// Keeps the menu check in step with source_, and stops the timer whenever the mode is not Auto
// iButton.
void ArdelV1CardsPage::setSource(Source source) {
    source_ = source;
    QAction* item = source == Source::Controller ? MenuDataVesk
                    : source == Source::IButton  ? MenuDataiButton
                                                 : MenuDataAutoiButton;
    item->setChecked(true);
    if (source != Source::AutoIButton)
        iButtonTimer->stop();
}

void ArdelV1CardsPage::stopAutoIButton() {
    // Leaves Auto mode whether the mode is set or only the timer is still running.
    if (source_ == Source::AutoIButton || iButtonTimer->isActive())
        setSource(Source::Controller);
}

bool ArdelV1CardsPage::autoIButtonRunning() const {
    return iButtonTimer->isActive();
}

void ArdelV1CardsPage::MenuDataAutoiButtonClick() {
    setSource(Source::AutoIButton);
    // Cleared so the first iButton reported after switching on is taken, even if it matches the
    // last one taken before.
    lastAutoId_.clear();
    iButtonTimer->start();
}

void ArdelV1CardsPage::iButtonTimerTimer() {
    // A hidden page stops polling; showing it again does not restart the timer.
    if (!isVisible()) {
        iButtonTimer->stop();
        return;
    }
    // A poll still on its way (or any other operation) is never queued behind: the next tick asks.
    if (source_ != Source::AutoIButton || host_.operationRunning() ||
        host_.context().link.adapterKind() != AdapterConfigurator)
        return;
    // With no unit selected, Auto mode is switched off.
    if (!host_.selectedUnit()) {
        setSource(Source::Controller);
        return;
    }
    // Only one poll runs at a time; autoPolling_ is cleared when its completion runs.
    if (autoPolling_)
        return;
    autoPolling_ = true;
    // The outer optional is set when the worker ran, the middle one is empty when the read failed,
    // and the inner value is the iButton.
    auto read = std::make_shared<std::optional<std::optional<ConfiguratorIButton>>>();
    // No window is disabled: the poll is short and the user keeps working.
    host_.runInBackground(
        [read](DeviceContext& ctx) { *read = ReadConfiguratorIButton(ctx); },
        [this, read] {
            autoPolling_ = false;
            // A poll that finishes after the mode has changed is dropped.
            if (!*read || source_ != Source::AutoIButton)
                return;
            if (!**read) {
                // The box runs an event loop of its own: without the pause every tick would stack
                // another box on it while the configurator keeps failing.
                iButtonTimer->stop();
                host_.interaction().showError(QStringLiteral("Došlo k chybě, karta nebyla přidána"));
                if (source_ == Source::AutoIButton && isVisible())
                    iButtonTimer->start();
                return;
            }
            const ConfiguratorIButton& got = ***read;
            // A type of 0 is ignored, and so is the same ID as the last poll, so a medium held on
            // the reader is taken once.
            if (got.type == 0 || got.id == lastAutoId_)
                return;
            lastAutoId_ = got.id;
            // An ID already in the grid is only selected, with no warning, unlike in takeMedium.
            if (const std::optional<int> row = model_->findHardwareId(got.id)) {
                selectRow(*row);
                return;
            }
            takeMedium({got.type, got.typeName, got.id}, std::nullopt);
        });
}

// ---- editing ----

void ArdelV1CardsPage::selectRow(int row, int column) {
    // A row out of range is ignored. A negative column keeps the current column, or column 0 when
    // there is none.
    if (row < 0 || row >= model_->rowCount())
        return;
    QTableView& view = *ui_->KartySG;
    const QModelIndex at =
        model_->index(row, column < 0 ? std::max(view.currentIndex().column(), 0) : column);
    view.setCurrentIndex(at);
    view.selectRow(row);
    // The current index is set again after selectRow, so the chosen cell ends up as the current
    // one.
    view.setCurrentIndex(at);
    view.scrollTo(at);
}

// selectedIndexes yields one entry per selected cell, so sorting and removing duplicates leaves
// each row once, in ascending order. With no selection, the current row is used.
std::vector<int> ArdelV1CardsPage::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : ui_->KartySG->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    if (rows.empty() && ui_->KartySG->currentIndex().isValid())
        rows.push_back(ui_->KartySG->currentIndex().row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The count is looked up in order: the callback if one is set, then the window's NesmazEdit field,
// then the shown unit's stored config. Text that does not parse as a whole number gives nothing.
std::optional<int> ArdelV1CardsPage::nonDeletableCount() const {
    QString text;
    if (nonDeletable_) {
        text = nonDeletable_();
    } else if (const auto* edit = window()->findChild<QLineEdit*>(QStringLiteral("NesmazEdit"))) {
        text = edit->text();
    } else if (shown_ && *shown_ < host_.context().units.size()) {
        return host_.context().units[*shown_].config.Nesmazatelnych;
    }
    bool ok = false;
    const int count = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(count) : std::nullopt;
}

void ArdelV1CardsPage::PridatClick() {
    cardForm_->setCard(V1DialogCardTypeNames().constFirst(), QString());
    // Reset before each run, so a form closed without accepting is never read as an earlier
    // acceptance.
    cardForm_->setResult(QDialog::Rejected);
    runner_(*cardForm_);
    if (cardForm_->result() != QDialog::Accepted)
        return;
    // An ID already in the grid is refused with a warning, and the existing row is selected.
    if (const std::optional<int> row = model_->findHardwareId(cardForm_->id())) {
        host_.interaction().showWarning(QStringLiteral("Karta již existuje"));
        selectRow(*row);
        return;
    }
    selectRow(model_->appendRow(V1CardGridRow(cardForm_->typeName(), cardForm_->id(), QString())));
    ui_->KartySG->setFocus();
}

void ArdelV1CardsPage::UpravitClick() {
    const QModelIndex current = ui_->KartySG->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    CardGridRow value = model_->rows()[static_cast<size_t>(row)];
    // Rows whose type name is not one the grid offers cannot be edited here.
    if (!V1GridCardTypeNames().contains(value.cells[kV1TypeColumn]))
        return;
    cardForm_->setCard(value.cells[kV1TypeColumn], value.hardwareId);
    cardForm_->setResult(QDialog::Rejected);
    runner_(*cardForm_);
    if (cardForm_->result() != QDialog::Accepted)
        return;
    value.cells[kV1TypeColumn] = cardForm_->typeName();
    value.hardwareId = cardForm_->id();
    model_->replaceRow(row, value);
}

void ArdelV1CardsPage::OdstranitClick() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    const std::optional<int> kept = nonDeletableCount();
    // The check compares with the one-based position of the first selected row. With 3 undeletable
    // cards, a selection starting at row index 2 asks first, while one starting at index 3 does
    // not.
    if (kept && *kept >= rows.front() + 1) {
        const Answer answer = host_.interaction().ask(
            QStringLiteral("Výběr je v nesmazatelných! Dojde k chybnému přepisu ostatních karet, pokud máte "
                           "USB připojení!\r\nOpravdu chcete kartu smazat?"),
            Buttons::YesNo);
        if (answer != Answer::Yes)
            return;
    }
    model_->removeRowList(rows);
}

void ArdelV1CardsPage::VymazatClick() {
    const std::optional<int> kept = nonDeletableCount();
    // The question is asked only when at least one card is undeletable.
    if (kept && *kept >= 1) {
        const Answer answer = host_.interaction().ask(
            QStringLiteral(
                "Máte nakonfigurovány nesmazatelné karty! Dojde k chybnému přepisu ostatních karet, "
                "pokud máte USB připojení!\r\nPokud to uděláte s USB, doporučuji po vymazání "
                "seznamu zapsat karty a přečíst karty\r\nOpravdu chcete seznam smazat?"),
            Buttons::YesNo);
        if (answer != Answer::Yes)
            return;
    }
    model_->clear();
    // Cleared so the Auto iButton poll takes the last iButton again.
    lastAutoId_.clear();
}

void ArdelV1CardsPage::moveSelection(int delta) {
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    const int first = rows.front();
    const int last = rows.back();
    const int column = std::max(ui_->KartySG->currentIndex().column(), 0);
    // The whole span from the first to the last selected row moves as one block, including any
    // unselected rows between. When moveBlock refuses the move, the selection is left as it was.
    if (!model_->moveBlock(first, last, first + delta))
        return;
    QItemSelection moved(model_->index(first + delta, 0),
                         model_->index(last + delta, model_->columnCount() - 1));
    ui_->KartySG->selectionModel()->setCurrentIndex(model_->index(first + delta, column),
                                                    QItemSelectionModel::NoUpdate);
    // The moved span is selected again at its new place, keeping the current column.
    ui_->KartySG->selectionModel()->select(moved, QItemSelectionModel::ClearAndSelect);
}

void ArdelV1CardsPage::UpBtnClick() {
    moveSelection(-1);
}

void ArdelV1CardsPage::DownBtnClick() {
    moveSelection(1);
}

void ArdelV1CardsPage::SumBtnClick() {
    host_.interaction().message(MessageKind::Information, CardSummaryText(CountV1CardClasses(model_->rows())),
                                CardSummaryTitle());
}

void ArdelV1CardsPage::KopirovatRadekClick() {
    const QModelIndex current = ui_->KartySG->currentIndex();
    if (!current.isValid())
        return;
    // Copies the cells as shown, together with the stored hardware ID, which may differ from the
    // ID form the grid displays.
    QGuiApplication::clipboard()->setText(CardRowClipboardText(
        model_->shownCells(current.row()), model_->rows()[static_cast<size_t>(current.row())].hardwareId));
}

void ArdelV1CardsPage::VlozitRadekClick() {
    const std::optional<ClipboardCardRow> row =
        ParseCardRowClipboard(QGuiApplication::clipboard()->text(), model_->columnCount());
    if (!row) {
        host_.interaction().showError(QStringLiteral("Neplatná data"), QStringLiteral("Chyba"));
        return;
    }
    // The text may come from anywhere: what the controller cannot store never enters the grid.
    if (!V1CardIdValid(ReducedBlanks(row->hardwareId))) {
        host_.interaction().showError(kBadId);
        return;
    }
    // A duplicate is selected with a warning. With autoEnd set and a unit selected, the unit's
    // configuration is still ended.
    if (const std::optional<int> existing = model_->findHardwareId(row->hardwareId)) {
        selectRow(*existing);
        host_.interaction().showWarning(kAlreadyThere);
        if (host_.context().options.autoEnd && host_.selectedUnit()) {
            const size_t index = *host_.selectedUnit();
            host_.whenIdle([this, index] {
                host_.runOperation(window(),
                                   [index](DeviceContext& ctx) { endConfigurationIfAsked(ctx, index); });
            });
        }
        return;
    }
    // The ID is stored with its blanks reduced, and the name goes through V1StoredName.
    selectRow(model_->appendRow(V1CardGridRow(row->cells.value(kV1TypeColumn), ReducedBlanks(row->hardwareId),
                                              V1StoredName(row->cells.value(kV1NameColumn)))));
}

// ---- search ----

void ArdelV1CardsPage::searchChanged(const QString& text) {
    const QModelIndex current = ui_->KartySG->currentIndex();
    // The search starts at the current cell, or at the first cell when there is none.
    const auto hit = FindCardCell(*model_, current.isValid() ? current.row() : 0,
                                  current.isValid() ? current.column() : 0, text);
    if (hit)
        selectRow(hit->first, hit->second);
}

void ArdelV1CardsPage::hideSearch() {
    ui_->SearchEdit->hide();
    ui_->KartySG->setFocus();
}

bool ArdelV1CardsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->SearchEdit) {
        // Escape hides the search edit, returns focus to the grid and is consumed.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            hideSearch();
            return true;
        }
        // Losing focus hides the edit without moving focus back; every other event passes on
        // unchanged.
        if (event->type() == QEvent::FocusOut && ui_->SearchEdit->isVisible())
            ui_->SearchEdit->hide();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- card-list file ----

void ArdelV1CardsPage::SaveButtonClick() {
    const std::optional<QString> chosen = chosenFile(*SaveDialog2, runner_);
    if (!chosen)
        return;
    const QString& path = *chosen;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteV1CardListCsv(V1CsvRows(model_->rows()))) < 0 ||
        !file.commit())
        host_.interaction().showError(QStringLiteral("Soubor %1 nelze uložit").arg(path));
}

void ArdelV1CardsPage::OpenButtonClick() {
    const std::optional<QString> chosen = chosenFile(*OpenDialog2, runner_);
    if (!chosen)
        return;
    const QString& path = *chosen;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        host_.interaction().showError(QStringLiteral("Soubor %1 nelze otevřít").arg(path));
        return;
    }
    // The mode is the filter's position plus one: "Přidat soubor (ponechat původní)" at index 1
    // gives mode 2. A filter that cannot be found gives -1, and so mode 0.
    const int filter =
        static_cast<int>(OpenDialog2->nameFilters().indexOf(OpenDialog2->selectedNameFilter()));
    // The current rows go in, so the adding modes can merge the file into them.
    std::vector<CardRow> rows = V1CsvRows(model_->rows());
    const CardImportResult result =
        ImportV1CardListCsv(file.readAll(), CardImportModeOfFilter(filter + 1), rows);
    // Imported names are normalised the same way as pasted ones.
    for (CardRow& r : rows)
        r.name = V1StoredName(r.name);
    model_->setRows(V1GridRows(rows));
    // Refused rows are reported once, after the rows that were accepted are already shown.
    if (result.refused > 0)
        host_.interaction().showError(kBadId);
}

void ArdelV1CardsPage::NapovedaR3Click() {
    openHelp(host_.interaction(), QStringLiteral("Help/Karty.html"));
}

} // namespace vesk
