/*
 * Turns access-log records into rows and moves rows to and from the "[Zaznamy]" CSV section;
 * version 2 adds a reader column. Writing emits a byte-order mark, the section header, a title
 * line and one line per row, each ended with CRLF, then encodes the text with
 * encodeUtf8KeepingBytes. Reading takes the section's lines from CsvSectionLines, skips the title
 * and fills one row per remaining line.
 */
#include "controllers/AccessLogCsv.h"

#include "base/Utf8KeepingBytes.h"
#include "controllers/CardListCsv.h"

namespace vesk {

namespace {

const QString kSection = QStringLiteral("[Zaznamy]");

QString fileLine(ControllerVersion version, const AccessRow& r) {
    // The file's column order is date, type, id and name, with the reader appended last only for
    // version 2; AccessColumnTitles puts the reader third.
    QStringList cells{r.date, r.type, r.id, r.name};
    if (version == ControllerVersion::V2)
        cells << r.reader;
    return cells.join(u';');
}

QString titleLine(ControllerVersion version) {
    return fileLine(version,
                    AccessRow{QStringLiteral("Datum"), QStringLiteral("Typ"), QStringLiteral("Čtečka"),
                              QStringLiteral("ID"), QStringLiteral("Jméno")});
}

} // namespace

AccessRow AccessRowOf(ControllerVersion version, const TPristup& p) {
    AccessRow r;
    r.date = AccessDateText(p.timestamp, version == ControllerVersion::V2);
    r.type = AccessEventText(version, p);
    if (version == ControllerVersion::V2)
        r.reader = QString::number(p.reader);
    r.id = p.id;
    r.name = p.name;
    return r;
}

QStringList AccessColumnTitles(ControllerVersion version) {
    if (version == ControllerVersion::V1)
        return {QStringLiteral("Datum"), QStringLiteral("Typ"), QStringLiteral("ID"),
                QStringLiteral("Jméno")};
    return {QStringLiteral("Datum"), QStringLiteral("Typ"), QStringLiteral("Čtečka"), QStringLiteral("ID"),
            QStringLiteral("Jméno")};
}

QByteArray WriteAccessLogCsv(ControllerVersion version, const std::vector<AccessRow>& rows) {
    QString out = QString(QChar(0xFEFF)) + kSection + QStringLiteral("\r\n") + titleLine(version) +
                  QStringLiteral("\r\n");
    for (const AccessRow& r : rows)
        out += fileLine(version, r) + QStringLiteral("\r\n");
    return encodeUtf8KeepingBytes(out);
}

int OpenAccessLogCsv(ControllerVersion version, const QByteArray& file, int filterIndex,
                     std::vector<AccessRow>& rows) {
    // Filters 1 and 4 replace the existing rows and every other filter appends to them. The return
    // value counts only the rows added by this call.
    if (filterIndex == 1 || filterIndex == 4)
        rows.clear();
    const QString title = titleLine(version);
    int added = 0;
    QStringList lines = CsvSectionLines(file, kSection);
    // The line end after the last row is not an empty row.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (const QString& line : lines) {
        // The title must match exactly, so a title line of the other version is read as a data
        // row.
        if (line == title)
            continue;
        const QStringList f = CsvFields(line);
        AccessRow r;
        // QStringList::value gives an empty string for a missing index, so a short line yields
        // empty cells instead of failing, and extra fields are ignored.
        r.date = f.value(0);
        r.type = f.value(1);
        r.id = f.value(2);
        r.name = f.value(3);
        if (version == ControllerVersion::V2)
            r.reader = f.value(4);
        rows.push_back(r);
        ++added;
    }
    return added;
}

} // namespace vesk
