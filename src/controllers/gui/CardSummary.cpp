/*
 * Builds the card-count summary box's title and text, filling in the counts in the order user,
 * master, erase, read, access, total, with CR LF between lines.
 */
#include "controllers/gui/CardSummary.h"

namespace vesk {

QString CardSummaryTitle() {
    return QStringLiteral("Počet karet");
}

QString CardSummaryText(const CardClassCounts& c) {
    return QStringLiteral(
               "Celkový součet karet (čipů) v systému\r\nUživatel = %1\r\nMaster = %2\r\nDelete = %3"
               "\r\nČtení = %4\r\nPřístup = %5\r\nCelkem = %6")
        .arg(c.user)
        .arg(c.master)
        .arg(c.erase)
        .arg(c.read)
        .arg(c.access)
        .arg(c.total);
}

} // namespace vesk
