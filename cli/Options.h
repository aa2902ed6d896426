#pragma once

#include "link/SerialAdapterSources.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vesk::cli {

struct Options {
    bool demo = false;                       // --demo: the simulated installation
    std::vector<UserPortSource::Port> ports; // --port PATH=DESCRIPTION (repeatable)
    QString adapter;                         // --adapter TEXT|INDEX (or bt:ADDRESS)
    QString bluetooth;                       // --bluetooth ADDRESS: a controller reached by radio
    QString tracePath;                       // --trace FILE
    bool help = false;                       // -h, --help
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
