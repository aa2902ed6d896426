/*
 * Runs one veskctl invocation. It registers unit types, parses the options, applies the optional
 * adjustment, and then prints help, rejects an unknown command, or builds a terminal UI and a
 * Session and passes the remaining arguments to the command. The command's return value becomes
 * the exit code.
 */
#include "cli/Cli.h"

#include "cli/Commands.h"
#include "cli/Session.h"
#include "program/UnitTypeList.h"

namespace vesk::cli {

int RunCli(const QStringList& args, Terminal terminal, Clock& clock) {
    return RunCli(args, terminal, clock, {});
}

int RunCli(const QStringList& args, Terminal terminal, Clock& clock,
           const std::function<void(Options&)>& adjust) {
    RegisterUnitTypes();
    // Each message is written as UTF-8 bytes and flushed at once, so text on out and err appears
    // in the order it was written.
    auto say = [&](std::ostream& stream, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        stream.write(utf8.constData(), utf8.size());
        stream.flush();
    };
    Options options;
    QString error;
    if (!ParseOptions(args, options, error)) {
        say(terminal.err, error + QStringLiteral("\n\n") + UsageText());
        return ExitUsage;
    }
    // The adjustment runs after parsing but before the help check and command look-up, so it can
    // change any option those steps read.
    if (adjust)
        adjust(options);
    if (options.help) {
        say(terminal.out, UsageText());
        return ExitOk;
    }
    const Command* command = FindCommand(options.command);
    if (!command) {
        say(terminal.err, QStringLiteral("Neznámý příkaz %1\n\n").arg(options.command) + UsageText());
        return ExitUsage;
    }
    TerminalInteraction ui(terminal.in, terminal.err, terminal.interactive, terminal.progressLine);
    Session session(options, clock, ui, terminal.out, terminal.err);
    // If the trace cannot start, the run ends before the command runs.
    if (!session.startTrace())
        return ExitFailed;
    return command->run(session, options.arguments);
}

} // namespace vesk::cli
