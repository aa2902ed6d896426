#include "cli/Commands.h"
#include "cli/Session.h"

namespace vesk::cli {

namespace {

int adapters(Session& s, const QStringList& args) {
    if (!args.isEmpty()) {
        s.printError(QStringLiteral("Příkaz adapters nemá argumenty"));
        return ExitUsage;
    }
    s.listAdapters();
    for (const QString& item : s.devices.items())
        s.print(item);
    return ExitOk;
}

int probe(Session& s, const QStringList& args) {
    if (!args.isEmpty()) {
        s.printError(QStringLiteral("Příkaz probe nemá argumenty"));
        return ExitUsage;
    }
    const bool found = s.openAdapter();
    const QString info = s.devices.infoText();
    if (!info.isEmpty())
        s.print(info);
    return found ? ExitOk : ExitFailed;
}

constexpr Command kCommands[] = {
    {"adapters", "", "seznam adaptérů, jak jej ukazuje výběr hardware", adapters},
    {"probe", "", "otevře adaptér a zjistí jeho verzi", probe},
};

} // namespace

std::span<const Command> AdapterCommands() {
    return kCommands;
}

} // namespace vesk::cli
