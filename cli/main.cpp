/*
 * Program entry. It drops the program name from the arguments and runs the CLI with the system
 * clock. Questions are asked only when both stdin and stderr are terminals, and the progress line
 * appears when stderr is one.
 */
#include "cli/Cli.h"

#include <QCoreApplication>

#include <iostream>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const bool stdinTty = ::isatty(STDIN_FILENO);
    const bool stderrTty = ::isatty(STDERR_FILENO);
    vesk::cli::Terminal terminal{std::cin, std::cout, std::cerr, stdinTty && stderrTty, stderrTty};
    return vesk::cli::RunCli(args, terminal, vesk::SystemClock::instance());
}
