#pragma once

#include "cli/Options.h"
#include "base/Clock.h"

#include <QStringList>

#include <functional>

#include <istream>
#include <ostream>

namespace vesk::cli {

struct Terminal {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool interactive = false;  // questions may be asked on `in`
    bool progressLine = false; // err is a terminal
};

// Runs veskctl with the arguments after the program name; returns the exit code.
int RunCli(const QStringList& args, Terminal terminal, Clock& clock);
// The same with the parsed options adjusted before the run (tests point the adapter look-up at
// a tree of their own).
int RunCli(const QStringList& args, Terminal terminal, Clock& clock,
           const std::function<void(Options&)>& adjust);

} // namespace vesk::cli
