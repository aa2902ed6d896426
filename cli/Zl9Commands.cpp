/*
 * The zl9 command shows or sets the settings of a ZL9 unit through the shared reader-settings
 * runner. zl9Settings supplies the runner with the unit type, usage text, field table, read and
 * write functions, restart policy and restart wait. zl9 only checks the argument shape; parsing
 * the ID and the assignments, reading, writing and reading back are left to RunReaderSettings.
 */
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/ReaderSettingsCommand.h"
#include "cli/Session.h"
#include "link/UnitTypes.h"
#include "readers/zl9/Zl9Fields.h"
#include "readers/zl9/Zl9Operations.h"
#include "session/DeviceContext.h"

namespace vesk::cli {

namespace {

// Passed to the runner as the wait that follows the restart.
constexpr int kRestartWaitMs = 500;
const QString kZl9Usage = QStringLiteral("Použití: veskctl zl9 show ID | zl9 set ID POLOŽKA=HODNOTA...");

// The function-local static is built on first use and shared by every later call.
const ReaderSettingsCommand<TZL9>& zl9Settings() {
    static const ReaderSettingsCommand<TZL9> command{
        UnitZL9,
        kZl9Usage,
        &Zl9Fields,
        [](DeviceContext& ctx, size_t index, const QString& password, TZL9& out) {
            return ReadZl9(ctx, index, password, out);
        },
        [](DeviceContext& ctx, size_t index, int oldId, const QString& password) {
            return WriteZl9(ctx, index, oldId, password);
        },
        ReaderSettingsCommand<TZL9>::Restart::Always,
        kRestartWaitMs,
        true,
        {}};
    return command;
}

int zl9(Session& s, const QStringList& args) {
    // show takes only the ID; set needs the ID and at least one assignment, and the flag tells the
    // runner which one it is.
    const bool show = args.size() == 2 && args[0] == QLatin1String("show");
    const bool set = args.size() >= 3 && args[0] == QLatin1String("set");
    if (!show && !set) {
        s.printError(kZl9Usage);
        return ExitUsage;
    }
    return RunReaderSettings(s, zl9Settings(), args, set);
}

constexpr Command kCommands[] = {
    {"zl9", "show ID | set ID POLOŽKA=HODNOTA...",
     "vypíše nebo nastaví jednotku ZL9 (položky a hodnoty jako v souboru .seznam, časy v desetinách\n"
     "      sekundy, dvojice relé jako jeden bajt B*16+A; heslo a číselný kód se nevypisují; set zapíše\n"
     "      a přečte zpět)",
     zl9},
};

} // namespace

std::span<const Command> Zl9Commands() {
    return kCommands;
}

} // namespace vesk::cli
