/*
 * Searches a model's displayed texts for a substring, going from a start cell to the end of the
 * table and then wrapping from the top back to the start row.
 */
#include "controllers/gui/CardGridSearch.h"

#include <QAbstractItemModel>

#include <algorithm>

namespace vesk {

std::optional<std::pair<int, int>> FindCardCell(const QAbstractItemModel& model, int row, int column,
                                                const QString& text) {
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    if (text.isEmpty() || rows == 0 || columns == 0)
        return std::nullopt;
    // Out-of-range starts are clamped, so row 99 in a ten-row table starts the search at row 9.
    row = std::clamp(row, 0, rows - 1);
    column = std::clamp(column, 0, columns - 1);
    const auto hit = [&](int r, int c) {
        return model.index(r, c).data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive);
    };
    for (int r = row; r < rows; ++r)
        for (int c = r == row ? column : 0; c < columns; ++c)
            if (hit(r, c))
                return std::pair{r, c};
    // The wrap pass scans the starting row in full, including the cells before the start column.
    for (int r = 0; r <= row; ++r)
        for (int c = 0; c < columns; ++c)
            if (hit(r, c))
                return std::pair{r, c};
    return std::nullopt;
}

} // namespace vesk
