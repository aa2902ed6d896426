#pragma once

#include "controllers/AccessRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace vesk {

// One row of the grid `PristupSG`, as text: rows opened from a file never go back into the unit
// record, so the grid keeps what it shows.
struct AccessRow {
    QString date;
    QString type;
    QString reader; // version 2 only
    QString id;
    QString name;
    bool operator==(const AccessRow&) const = default;
};

AccessRow AccessRowOf(ControllerVersion version, const TPristup& p);
// The grid's column captions: "Datum", "Typ", "ID", "Jméno" (version 2 adds "Čtečka" after "Typ").
QStringList AccessColumnTitles(ControllerVersion version);

// BOM + "[Zaznamy]", the title row, one line per row (version 2 writes the reader last), CR LF.
QByteArray WriteAccessLogCsv(ControllerVersion version, const std::vector<AccessRow>& rows);
// Filter 1 ("načíst") and 4 empty `rows` first; 2 and 3 append. The title row is not data.
// Returns the number of rows added.
int OpenAccessLogCsv(ControllerVersion version, const QByteArray& file, int filterIndex,
                     std::vector<AccessRow>& rows);

} // namespace vesk
