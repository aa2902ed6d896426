/*
 * Builds the version text shown to users from the build's macros. It gives a dotted four-part
 * number and, when VESK_BUILD_DATE parses, a Czech "Verze ..." line that adds the day, month and
 * year.
 */
#include "base/ProgramVersion.h"

#include "BuildInfo.h"

#include <QDate>
#include <QStringList>

namespace vesk {

std::optional<BuildDate> parseBuildDate(const QString& text) {
    const QStringList parts = text.split(u'/');
    // Only the form YYYY/MM/DD passes this test, with parts of exactly 4, 2 and 2 characters. The
    // QDate check then refuses a month of 13 or a 30 February.
    if (parts.size() != 3 || parts[0].size() != 4 || parts[1].size() != 2 || parts[2].size() != 2)
        return std::nullopt;
    bool ok[3] = {};
    const BuildDate d{parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2] || !QDate(d.year, d.month, d.day).isValid())
        return std::nullopt;
    return d;
}

QString versionText(int major, int minor, int release, int build) {
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

QString versionLine(const QString& version, const std::optional<BuildDate>& date) {
    QString line = QStringLiteral("Verze ") + version;
    if (date)
        line += QStringLiteral(", vytvořeno %1.%2.%3").arg(date->day).arg(date->month).arg(date->year);
    return line;
}

QString programVersion() {
    return versionText(VESK_VERSION_MAJOR, VESK_VERSION_MINOR, VESK_VERSION_PATCH, VESK_VERSION_BUILD);
}

std::optional<BuildDate> programBuildDate() {
    // A build date that does not parse gives no date, and versionLine then ends right after the
    // version number.
    return parseBuildDate(QStringLiteral(VESK_BUILD_DATE));
}

QString programVersionLine() {
    return versionLine(programVersion(), programBuildDate());
}

} // namespace vesk
