#pragma once

#include "cli/Cli.h"
#include "cli/Session.h"

#include <QString>
#include <QStringList>

#include <sstream>
#include <string>

namespace vesk::test {

// veskctl against the demo installation in virtual time; each run starts from a fresh demo.
struct DemoRun {
    std::istringstream in;
    std::ostringstream out, err;
    VirtualClock clock;
    int code = -1;
    explicit DemoRun(const QStringList& args) {
        code = cli::RunCli(QStringList{"--demo"} + args, cli::Terminal{in, out, err, false, false}, clock);
    }
    QStringList lines() const {
        return QString::fromStdString(out.str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    std::string errors() const { return err.str(); }
};

} // namespace vesk::test
