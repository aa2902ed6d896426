#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vesk {

// A grid row on the clipboard: every shown cell followed by a tab, then the hardware identifier.
QString CardRowClipboardText(const QStringList& shownCells, const QString& hardwareId);

struct ClipboardCardRow {
    QStringList cells;
    QString hardwareId;
};
// The row of such a text for a grid of `columns` columns: exactly that many fields before the last
// tab ("Neplatná data" otherwise). A line break after the identifier, as editors add, is dropped.
std::optional<ClipboardCardRow> ParseCardRowClipboard(const QString& text, int columns);

} // namespace vesk
