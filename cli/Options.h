#pragma once

#include "link/SerialAdapterSources.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vesk::cli {

struct Options {
    bool demo = false;                       // --demo: the simulated installation
    std::vector<UserPortSource::Port> ports; // --port PATH=DESCRIPTION (repeatable)
    QString adapter;                         // --adapter TEXT|INDEX (or bt:ADDRESS)
    QString bluetooth;                       // --bluetooth ADDRESS: a controller reached by radio
    QString tracePath;                       // --trace FILE
    bool traceUnmasked = false;              // --trace-unmasked: passwords and keys in the trace too
    bool help = false;                       // -h, --help

    // Device actions.
    QString password;         // --password TEXT: the current password
    QString passwordFile;     // --password-file FILE: the same from the first line of a file
    QString codeTablePath;    // --code-table FILE: the current code table (".CodeTable")
    QString listPath;         // --list FILE.seznam: start from a saved unit list
    QString outputPath;       // -o FILE.seznam: save the unit list afterwards
    bool fast = false;        // search --fast: the configurator's own scan, no reading
    bool step = false;        // search --step: every ID in turn, read at once
    bool partialOk = false;   // --partial-ok: -o saves the list of a search that did not run to its end
    std::optional<int> level; // login --level R
    // The main window's option boxes. --config/--cards/--records name exactly the parts to read
    // or write; without any of them the window's defaults (configuration and cards) hold.
    bool partsGiven = false;
    bool config = false;      // --config
    bool cards = false;       // --cards
    bool records = false;     // --records
    bool autoEnd = false;     // --auto-end: "Auto konec konfig"
    bool noStop = false;      // --no-stop: "Stop při chybě" unchecked (no questions)
    QString superModeKeyPath; // --supermode-key FILE (else "SuperMode.txt" here)
    QString command;
    QStringList arguments;
    // Where the FTDI ttys are looked up; tests point it at a fake tree.
    QString sysRoot = QStringLiteral("/sys");
    QString devRoot = QStringLiteral("/dev");
};

// Parses the arguments after the program name. False with `error` set on a usage error.
bool ParseOptions(const QStringList& args, Options& options, QString& error);

QString UsageText();

} // namespace vesk::cli
