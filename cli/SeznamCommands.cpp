/*
 * The seznam command loads a unit list file and prints its lines on stdout, one per line. With -o,
 * it saves the loaded list again to that path, and the exit code reflects both the load and the
 * save.
 */
#include "unitlist/UnitListFile.h"
#include "cli/Commands.h"
#include "cli/Session.h"

namespace vesk::cli {

namespace {

int seznam(Session& s, const QStringList& args) {
    // Exactly one positional argument, the input file; -o arrives through the options, not args.
    if (args.size() != 1) {
        s.printError(QStringLiteral("Použití: veskctl seznam SOUBOR [-o VÝSTUP]"));
        return ExitUsage;
    }
    UnitList list;
    // A load that does not finish ends the command before anything is printed.
    if (loadUnitList(list, args[0], s.ui) != FileOutcome::Done)
        return ExitFailed;
    for (const QString& line : list.lines())
        s.print(line);
    // The user named the file: it is replaced (atomically), as every command's -o does.
    const QString& out = s.options.outputPath;
    if (out.isEmpty())
        return ExitOk;
    return saveUnitList(list, out, s.ui) == FileOutcome::Done ? ExitOk : ExitFailed;
}

constexpr Command kCommands[] = {
    {"seznam", "SOUBOR [-o VÝSTUP]",
     "vypíše jednotky souboru .seznam jako seznam v hlavním okně; s -o jej načtený uloží znovu", seznam},
};

} // namespace

std::span<const Command> SeznamCommands() {
    return kCommands;
}

} // namespace vesk::cli
