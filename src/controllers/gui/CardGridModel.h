#pragma once

#include "controllers/gui/CardIdForms.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>
#include <vector>

namespace vesk {

// One column of a controller's card grid. Each controller version passes its own list.
struct CardGridColumn {
    QString title;
    bool editable = false;
    bool showsId = false; // the row's hardware identifier in the chosen display form
    QStringList picks;    // edited with a pick list of these texts
};

// One grid row: the texts of the cells as the user sees and edits them (a type name that is not in
// the table stays as typed until a check refuses it), and the hardware identifier as hex text,
// which the identifier column only shows converted.
struct CardGridRow {
    QStringList cells; // one per column; the identifier column's entry is not used
    QString hardwareId;
    bool operator==(const CardGridRow&) const = default;
};

// The card grid's rows. Whole-table changes reset the model once, so filling thousands of rows
// costs the view one layout.
class CardGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CardGridModel(std::vector<CardGridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<CardGridColumn>& columns() const { return columns_; }
    const std::vector<CardGridRow>& rows() const { return rows_; }
    int idColumn() const { return idColumn_; }

    void setRows(std::vector<CardGridRow> rows);
    void clear() { setRows({}); }
    int appendRow(CardGridRow row); // the new row's number
    void replaceRow(int row, CardGridRow value);
    void setCell(int row, int column, const QString& text);
    // Removes the given rows (any order, duplicates allowed).
    void removeRowList(std::vector<int> rows);
    // Moves rows first..last so that the block starts at `to` (counted after the block is taken
    // out); false when that is outside the table.
    bool moveBlock(int first, int last, int to);

    CardIdForm idForm() const { return form_; }
    void setIdForm(CardIdForm form);
    // A cell as the grid shows it.
    QString cellText(int row, int column) const;
    // The shown cells of a row, identifier column included.
    QStringList shownCells(int row) const;

    // Row holding the identifier (blanks reduced on both sides, hex case ignored).
    std::optional<int> findHardwareId(const QString& id) const;

private:
    std::vector<CardGridColumn> columns_;
    std::vector<CardGridRow> rows_;
    int idColumn_ = -1;
    CardIdForm form_ = CardIdForm::Hardware;
};

// Runs of blanks reduced to one: how identifiers are entered and compared.
QString ReducedBlanks(const QString& text);

} // namespace vesk
