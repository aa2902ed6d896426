/*
 * Two commands that take no arguments and refuse any: adapters lists the adapters as the hardware
 * choice shows them, and probe opens the chosen adapter and reports what answers. The table at the
 * end binds each name to its help and handler.
 */
#include "cli/Commands.h"
#include "cli/Session.h"
#include "link/AdapterKinds.h"
#include "link/ArdelDirectLink.h"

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
    // A Bluetooth adapter found but not open means no controller address was given.
    if (found && s.link.adapterKind() == AdapterBluetooth && !s.link.isOpen()) {
        s.printError(QStringLiteral("Bluetooth: zadejte adresu řadiče (--bluetooth ADRESA)"));
        return ExitFailed;
    }
    if (found && s.link.adapterKind() == AdapterBluetooth) {
        // A controller reached by radio is identified as its USB port would be: by its version.
        const QString version = ArdelLink(s.link, s.bus, s.ui).ArdelVersion();
        // An empty version string means the controller gave no answer.
        if (version.isEmpty()) {
            s.printError(QStringLiteral("Řadič neodpovídá"));
            return ExitFailed;
        }
        s.print(QStringLiteral("Verze:") + version);
        return ExitOk;
    }
    // For other adapters the device information is printed when there is any, and the exit code
    // follows whether an adapter was found.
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
