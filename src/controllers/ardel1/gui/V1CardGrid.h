#pragma once

#include "controllers/CardListCsv.h"
#include "controllers/ardel1/ArdelV1Cards.h"
#include "controllers/gui/CardGridModel.h"
#include "controllers/gui/CardSummary.h"

#include <optional>
#include <vector>

namespace vesk {

// The version 1 grid: 0 "Typ" (pick list of the ten grid names), 1 "ID" (display form), 2 "Jméno
// majitele".
inline constexpr int kV1TypeColumn = 0;
inline constexpr int kV1IdColumn = 1;
inline constexpr int kV1NameColumn = 2;
std::vector<CardGridColumn> V1CardColumns();

CardGridRow V1CardGridRow(const QString& type, const QString& id, const QString& name);
CardGridRow V1CardGridRow(const TKarta& card);
std::vector<CardGridRow> V1CardGridRows(const std::vector<TKarta>& cards);

// The rows as the unit record keeps them; the first bad row when a type name is not in the table or
// an identifier cannot be stored.
std::optional<V1CardProblem> TakeV1CardRows(const std::vector<CardGridRow>& rows, std::vector<TKarta>& cards);

// The rows as the card-list file has them, and back.
std::vector<CardRow> V1CsvRows(const std::vector<CardGridRow>& rows);
std::vector<CardGridRow> V1GridRows(const std::vector<CardRow>& rows);

// An owner name as the controller keeps it: at most 16 bytes, cut at a character boundary.
QString V1StoredName(const QString& name);

CardClassCounts CountV1CardClasses(const std::vector<CardGridRow>& rows);

} // namespace vesk
