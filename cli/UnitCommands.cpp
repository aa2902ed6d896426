/*
 * The check-unit command parses a unit ID and a type code, then opens the adapter. It runs the
 * bus's unit check while intercepting the message the check shows. The captured verdict goes to
 * stdout on success and to stderr on failure, and the exit code follows the check's result.
 */
#include "base/NumberText.h"
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "link/UnitTypes.h"

namespace vesk::cli {

namespace {

int checkUnit(Session& s, const QStringList& args) {
    // Both values are parsed only when there are exactly two arguments; any other count fails into
    // the usage message.
    const std::optional<int> unitId = args.size() == 2 ? ParseUnitId(args[0]) : std::nullopt;
    const std::optional<int> typeCode = args.size() == 2 ? parseInt(args[1], 0, 65535) : std::nullopt;
    if (!unitId || !typeCode) {
        s.printError(QStringLiteral("Použití: veskctl check-unit ID TYPECODE (ID 1-254, TYPECODE 0-65535)"));
        return ExitUsage;
    }
    // The adapter's info text explains a failed open when it has one.
    if (!s.openAdapter()) {
        if (!s.devices.infoText().isEmpty())
            s.printError(s.devices.infoText());
        return ExitFailed;
    }
    // The check's verdict is this command's output; other messages stay on stderr.
    QString verdict;
    // Every message during the check is swallowed, and only the last one is kept as the verdict.
    s.ui.intercept = [&](MessageKind, const QString& text) {
        verdict = text;
        return true;
    };
    const bool ok = s.bus.CheckUnit(*unitId, *typeCode, UnitTypeName(*typeCode));
    // The lambda captures the local verdict by reference, so it is removed before this function
    // returns.
    s.ui.intercept = nullptr;
    if (ok)
        s.print(verdict);
    else if (!verdict.isEmpty())
        s.printError(verdict);
    return ok ? ExitOk : ExitFailed;
}

constexpr Command kCommands[] = {
    {"check-unit", "ID TYPECODE", "ověří typ a verzi jednotky na sběrnici", checkUnit},
};

} // namespace

std::span<const Command> UnitCommands() {
    return kCommands;
}

} // namespace vesk::cli
