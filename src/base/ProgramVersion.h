#pragma once

#include <QString>

#include <optional>

namespace vesk {

struct BuildDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// "YYYY/MM/DD" as the build stamps it; nullopt for anything else (an overridden stamp may be
// malformed, and the About window must still open).
std::optional<BuildDate> parseBuildDate(const QString& text);

// "%d.%d.%d.%d".
QString versionText(int major, int minor, int release, int build);
// "Verze " + version + ", vytvořeno d.m.yyyy" (no leading zeros); without a valid date the
// part after the version is left out.
QString versionLine(const QString& version, const std::optional<BuildDate>& date);

// This program's version and build date (from the generated build information).
QString programVersion();
std::optional<BuildDate> programBuildDate();
QString programVersionLine();

} // namespace vesk
