/*
 * Shows a controller's access log in a table and keeps the rows in rows_, from which fillGrid
 * refills the table. Rows come from the selected unit's stored records (showUnit, also run when a
 * read from the unit finishes) or from a semicolon-separated file (openFile), and saveFile writes
 * them to one. A read runs as a host operation whose completion touches the page only if it still
 * exists. Both file dialogs are built once and run through runner_. In version 2 a click on a
 * column title reorders rows_.
 */
#include "controllers/gui/ZaznamyPage.h"

#include "controllers/AccessRecordOperations.h"
#include "link/AdapterKinds.h"
#include "link/ArdelV1Protocol.h"
#include "link/Bus.h"
#include "session/DeviceContext.h"
#include "session/gui/UnitWindowHost.h"
#include "ui_ZaznamyPage.h"
#include "widgets/gui/GuiInteraction.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace vesk {

namespace {

const QString kFilter = QStringLiteral("Soubor oddělený středníky (*.csv)");

// The dialog is parented to the page, so Qt deletes it with the page. An open dialog accepts only
// an existing file, a save dialog any name, and csv is added when no suffix is typed.
QFileDialog* logDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(kFilter);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    return dialog;
}

// The grid's rows are text, from the unit or from a file alike, with dates written without leading
// zeros: they are ordered by the date's numbers (year, month, day, hour, minute, second), which is
// the time stamps' order, never as text.
int64_t dateKeyOf(const AccessRow& r) {
    static const QRegularExpression separators(QStringLiteral("[.: ]"));
    const QStringList p = r.date.split(separators, Qt::SkipEmptyParts);
    // Parts are read as day, month, year, hour, minute, second, and a missing part counts as 0.
    // Example: "3.7.2021 9:05:02" gives 2021, then 202107, 20210703, 2021070309, 202107030905 and
    // finally 20210703090502.
    int64_t key = p.value(2).toLongLong();
    for (int i : {1, 0, 3, 4, 5})
        key = key * 100 + p.value(i).toInt();
    return key;
}

} // namespace

ZaznamyPage::ZaznamyPage(UnitWindowHost& host, ControllerVersion version, SelectedUnit selectedUnit,
                         QWidget* parent)
    : QWidget(parent), host_(host), version_(version), selectedUnit_(std::move(selectedUnit)),
      ui_(std::make_unique<Ui::ZaznamyPage>()), runner_(execDialogRunner()) {
    ui_->setupUi(this);
    if (version_ == ControllerVersion::V2) {
        ui_->SaveButton1->setObjectName(QStringLiteral("UlozitZaznamyBtn"));
        ui_->OpenButton1->setObjectName(QStringLiteral("OtevritZaznamyBtn"));
    }
    const QStringList titles = AccessColumnTitles(version_);
    grid().setColumnCount(static_cast<int>(titles.size()));
    grid().setHorizontalHeaderLabels(titles);
    grid().verticalHeader()->setVisible(false);
    grid().horizontalHeader()->setStretchLastSection(true);
    grid().setColumnWidth(0, version_ == ControllerVersion::V2 ? 130 : 110);
    grid().setColumnWidth(1, 150);
    // Both dialogs are reused across clicks, so each keeps its state, such as the folder shown,
    // between uses.
    openDialog_ = logDialog(this, "OpenDialogZaznamy", QFileDialog::AcceptOpen);
    saveDialog_ = logDialog(this, "SaveDialogZaznamy", QFileDialog::AcceptSave);
    connect(ui_->PrecistZaznamyBtn, &QPushButton::clicked, this, &ZaznamyPage::PrecistZaznamyBtnClick);
    connect(ui_->OpenButton1, &QPushButton::clicked, this, &ZaznamyPage::OpenClick);
    connect(ui_->SaveButton1, &QPushButton::clicked, this, &ZaznamyPage::SaveClick);
    // Only version 2 sorts, and sortBy's column numbers match its five columns, with the reader at
    // 2.
    if (version_ == ControllerVersion::V2)
        connect(grid().horizontalHeader(), &QHeaderView::sectionClicked, this, &ZaznamyPage::sortBy);
}

ZaznamyPage::~ZaznamyPage() = default;

QTableWidget& ZaznamyPage::grid() const {
    return *ui_->PristupSG;
}
QPushButton& ZaznamyPage::readButton() const {
    return *ui_->PrecistZaznamyBtn;
}
QPushButton& ZaznamyPage::openButton() const {
    return *ui_->OpenButton1;
}
QPushButton& ZaznamyPage::saveButton() const {
    return *ui_->SaveButton1;
}

void ZaznamyPage::showUnit(size_t index) {
    // The unit's records replace every row, including rows opened from a file, in stored order. An
    // index past the unit list leaves the table empty. sortColumn_ is kept, so a later click on
    // the same title reverses the direction.
    rows_.clear();
    const UnitList& units = host_.context().units;
    if (index < units.size())
        for (const TPristup& p : units[index].records)
            rows_.push_back(AccessRowOf(version_, p));
    fillGrid();
}

void ZaznamyPage::fillGrid() {
    QTableWidget& g = grid();
    g.setRowCount(static_cast<int>(rows_.size()));
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
        const AccessRow& r = rows_[static_cast<size_t>(row)];
        QStringList cells{r.date, r.type};
        if (version_ == ControllerVersion::V2)
            cells << r.reader;
        cells << r.id << r.name;
        for (int col = 0; col < cells.size(); ++col) {
            QTableWidgetItem* item = g.item(row, col);
            if (!item) {
                item = new QTableWidgetItem;
                g.setItem(row, col, item);
            }
            item->setText(cells[col]);
        }
    }
}

void ZaznamyPage::sortBy(int column) {
    // A click on the current column flips the direction, and any other column starts ascending.
    // sortColumn_ starts at -1, so the first click always ascends.
    sortDescending_ = column == sortColumn_ ? !sortDescending_ : false;
    sortColumn_ = column;
    const auto textOf = [column](const AccessRow& r) {
        switch (column) {
        case 1:
            return r.type;
        case 2:
            return r.reader;
        case 3:
            return r.id;
        default:
            return r.name;
        }
    };
    // Descending uses the reversed comparison instead of !less, so equal rows compare false both
    // ways, as stable_sort needs, and they keep their previous order.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const AccessRow& a, const AccessRow& b) {
        const bool less = column == 0 ? dateKeyOf(a) < dateKeyOf(b) : textOf(a) < textOf(b);
        const bool greater = column == 0 ? dateKeyOf(b) < dateKeyOf(a) : textOf(b) < textOf(a);
        return sortDescending_ ? greater : less;
    });
    fillGrid();
}

void ZaznamyPage::PrecistZaznamyBtnClick() {
    host_.whenIdle([this] {
        // No selected unit means no read. The version is copied so the work itself never touches
        // the page.
        const std::optional<size_t> index = selectedUnit_();
        if (!index)
            return;
        QPointer<ZaznamyPage> self(this);
        const ControllerVersion version = version_;
        host_.runOperation(
            window(),
            [index = *index, version](DeviceContext& ctx) {
                // The block loops take a hidden progress window for Stop.
                ctx.ui.progress().show();
                const bool read = ReadAccessRecords(ctx, index, version);
                // Only after a complete read, in version 1 with automatic end on, is configuration
                // ended: over the V1 USB protocol, or else over the bus with the unit's id.
                if (read && version == ControllerVersion::V1 && ctx.options.autoEnd) {
                    if (ctx.link.adapterKind() == AdapterArdelV1Usb)
                        EndV1Config(ctx.link);
                    else
                        ctx.bus.EndConfiguration(ctx.units[index].id);
                }
            },
            // Whatever came before a Stop or a failure is shown as well.
            [self, index = *index] {
                // self is null when the page was destroyed while the operation ran.
                if (self)
                    self->showUnit(index);
            });
    });
}

bool ZaznamyPage::openFile(const QString& path, int filterIndex) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        host_.interaction().showError(QStringLiteral("Soubor %1 nelze otevřít").arg(path));
        return false;
    }
    // A file that can't be opened leaves rows_ and the table unchanged; otherwise filterIndex
    // decides whether rows_ is replaced or extended.
    OpenAccessLogCsv(version_, f.readAll(), filterIndex, rows_);
    fillGrid();
    return true;
}

bool ZaznamyPage::saveFile(const QString& path) {
    // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves any
    // existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(WriteAccessLogCsv(version_, rows_)) < 0 ||
        !out.commit()) {
        host_.interaction().showError(QStringLiteral("Soubor %1 nelze uložit").arg(path));
        return false;
    }
    return true;
}

void ZaznamyPage::OpenClick() {
    // The result is reset first, so that a runner which never shows the dialog cannot leave an
    // earlier Accepted to be read as a new choice.
    openDialog_->setResult(QDialog::Rejected);
    runner_(*openDialog_);
    // Only the first selected file is opened, always with filter index 1, the dialog's only
    // filter.
    if (openDialog_->result() == QDialog::Accepted && !openDialog_->selectedFiles().isEmpty())
        openFile(openDialog_->selectedFiles().constFirst(), 1);
}

void ZaznamyPage::SaveClick() {
    saveDialog_->setResult(QDialog::Rejected);
    runner_(*saveDialog_);
    if (saveDialog_->result() == QDialog::Accepted && !saveDialog_->selectedFiles().isEmpty())
        saveFile(saveDialog_->selectedFiles().constFirst());
}

} // namespace vesk
