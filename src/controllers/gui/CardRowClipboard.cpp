/*
 * Writes a grid row as tab-separated text and reads it back, checking the field count against the
 * grid's column count.
 */
#include "controllers/gui/CardRowClipboard.h"

namespace vesk {

QString CardRowClipboardText(const QStringList& shownCells, const QString& hardwareId) {
    QString text;
    for (const QString& cell : shownCells)
        text += cell + u'\t';
    return text + hardwareId;
}

std::optional<ClipboardCardRow> ParseCardRowClipboard(const QString& text, int columns) {
    QString trimmed = text;
    while (trimmed.endsWith(u'\n') || trimmed.endsWith(u'\r'))
        trimmed.chop(1);
    QStringList fields = trimmed.split(u'\t');
    // Example: 3 columns need 4 fields, so "a\tb\tc\t0A1B" parses and "a\tb\t0A1B" does not.
    if (columns <= 0 || fields.size() != columns + 1)
        return std::nullopt;
    ClipboardCardRow row;
    row.hardwareId = fields.takeLast();
    row.cells = fields;
    return row;
}

} // namespace vesk
