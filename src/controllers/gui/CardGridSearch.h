#pragma once

#include <QString>

#include <optional>
#include <utility>

class QAbstractItemModel;

namespace vesk {

// The first cell (row, column) whose shown text contains `text` (case ignored), searched row by
// row, column by column from the cell (row, column) to the end, then from the first row up to the
// starting row. Nothing for an empty text or no hit.
std::optional<std::pair<int, int>> FindCardCell(const QAbstractItemModel& model, int row, int column,
                                                const QString& text);

} // namespace vesk
