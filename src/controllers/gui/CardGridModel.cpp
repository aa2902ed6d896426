/*
 * Holds the card grid's rows and serves them to Qt views as a flat table. The column flagged
 * showsId shows the row's hardwareId converted by ShowCardId in the current form, and edits to
 * that column write hardwareId instead of the cells list. Each row is padded with empty cells up
 * to the column count when it enters the model, so cells[column] exists for every column. Bulk
 * loading resets the model once, single edits emit dataChanged, and removal and moving wrap their
 * changes in the matching begin/end calls.
 */
#include "controllers/gui/CardGridModel.h"

#include <algorithm>
#include <functional>

namespace vesk {

// Keeps the first blank of each run and drops the rest: "12  34   56" becomes "12 34 56". Leading
// and trailing blanks shrink to one but are not removed.
QString ReducedBlanks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c != u' ' || !out.endsWith(u' '))
            out += c;
    return out;
}

CardGridModel::CardGridModel(std::vector<CardGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {
    // If several columns set showsId the last one wins; if none does, idColumn_ stays -1 and no
    // column shows the identifier.
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].showsId)
            idColumn_ = static_cast<int>(c);
}

int CardGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CardGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString CardGridModel::cellText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const CardGridRow& r = rows_[static_cast<size_t>(row)];
    if (column == idColumn_)
        return ShowCardId(r.hardwareId, form_);
    return column < r.cells.size() ? r.cells[column] : QString();
}

QStringList CardGridModel::shownCells(int row) const {
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c)
        cells << cellText(row, c);
    return cells;
}

QVariant CardGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cellText(index.row(), index.column());
}

bool CardGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Edits to non-editable columns are refused here as well, not only through the flags the view
    // reads.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    setCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags CardGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (columns_[static_cast<size_t>(index.column())].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant CardGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columnCount() ? columns_[static_cast<size_t>(section)].title
                                                       : QString();
    // Vertical headers number rows from 1.
    return section + 1;
}

void CardGridModel::setRows(std::vector<CardGridRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    for (CardGridRow& r : rows_)
        while (r.cells.size() < columnCount())
            r.cells << QString();
    endResetModel();
}

int CardGridModel::appendRow(CardGridRow row) {
    while (row.cells.size() < columnCount())
        row.cells << QString();
    const int at = rowCount();
    beginInsertRows({}, at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
    return at;
}

void CardGridModel::replaceRow(int row, CardGridRow value) {
    if (row < 0 || row >= rowCount())
        return;
    while (value.cells.size() < columnCount())
        value.cells << QString();
    rows_[static_cast<size_t>(row)] = std::move(value);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void CardGridModel::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    CardGridRow& r = rows_[static_cast<size_t>(row)];
    if (column == idColumn_)
        r.hardwareId = text;
    else
        r.cells[column] = text;
    emit dataChanged(index(row, column), index(row, column));
}

void CardGridModel::removeRowList(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Contiguous runs go in one step each, from the bottom so the numbers above stay valid.
    size_t i = 0;
    while (i < rows.size()) {
        const int last = rows[i];
        int first = last;
        // Example: {5,3,4,1,4} sorts and dedupes to 5,4,3,1; the first run is rows 3..5, removed
        // in one call, then row 1 alone.
        while (i + 1 < rows.size() && rows[i + 1] == first - 1)
            first = rows[++i];
        ++i;
        // A run reaching outside the table is skipped whole.
        if (first < 0 || last >= rowCount())
            continue;
        beginRemoveRows({}, first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        endRemoveRows();
    }
}

bool CardGridModel::moveBlock(int first, int last, int to) {
    const int count = last - first + 1;
    if (first < 0 || count <= 0 || last >= rowCount() || to < 0 || to + count > rowCount())
        return false;
    if (to == first)
        return true;
    // Qt counts the destination before the block is taken out.
    const int destination = to > first ? to + count : to;
    // Example: moving rows 1..2 to 3 in a five-row table gives destination 5, and the rotate turns
    // 0,1,2,3,4 into 0,3,4,1,2.
    beginMoveRows({}, first, last, {}, destination);
    auto begin = rows_.begin();
    if (to < first)
        std::rotate(begin + to, begin + first, begin + last + 1);
    else
        std::rotate(begin + first, begin + last + 1, begin + to + count);
    endMoveRows();
    return true;
}

void CardGridModel::setIdForm(CardIdForm form) {
    if (form == form_)
        return;
    form_ = form;
    // Only the identifier column is repainted; the stored hex text is untouched.
    if (idColumn_ >= 0 && rowCount() > 0)
        emit dataChanged(index(0, idColumn_), index(rowCount() - 1, idColumn_));
}

std::optional<int> CardGridModel::findHardwareId(const QString& id) const {
    // Both sides are reduced and compared without case, so "ab  CD" matches "AB CD"; the first
    // matching row wins.
    const QString wanted = ReducedBlanks(id);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (ReducedBlanks(rows_[i].hardwareId).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return std::nullopt;
}

} // namespace vesk
