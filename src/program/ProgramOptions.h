#pragma once

#include "link/SerialAdapterSources.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vesk {

// The window program's command line.
struct ProgramOptions {
    static constexpr int kDefaultDpi = 96;

    // -d N, --DPI N: the pixel density the windows were laid out for; nullopt for "noset", which
    // leaves the layout as it is.
    std::optional<int> dpi = kDefaultDpi;
    bool demo = false;                       // --demo: the simulated installation's adapters
    std::vector<UserPortSource::Port> ports; // --port PATH=DESCRIPTION (repeatable)
    QString screenshotsDir;                  // --screenshots DIR: save every window, then quit
    bool help = false;                       // -h, --help
};

// The density an -d/--DPI value stands for: "noset" gives nullopt; a missing or non-numeric value,
// or one outside 48..600, gives 96.
std::optional<int> DpiOptionValue(const std::optional<QString>& value);

// Parses the arguments after the program name (Qt's own options already taken out). False with
// `error` set on a usage error.
bool ParseProgramOptions(const QStringList& args, ProgramOptions& options, QString& error);

QString ProgramUsageText();

} // namespace vesk
