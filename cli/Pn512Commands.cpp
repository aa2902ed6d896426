/*
 * Implements the "pn512" command. Show and set go through the shared reader-settings template, set
 * up for the PN512 record, and selftest runs the service window's guided test. Selftest checks the
 * arguments, prepares the device run and finds the unit, checking its type. It then prepares the
 * unit with its password and streams the test's log through two callbacks that build whole lines
 * before printing. The table at the end publishes the single command entry.
 */
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/ReaderSettingsCommand.h"
#include "cli/Session.h"
#include "link/UnitTypes.h"
#include "readers/pn512/Pn512Fields.h"
#include "readers/pn512/Pn512Operations.h"
#include "readers/pn512/Pn512Service.h"
#include "session/DeviceContext.h"
#include "session/PrepareUnit.h"

namespace vesk::cli {

namespace {

// Pause after a write that changed the ID; the settings command below uses it only in that case.
constexpr int kRestartWaitMs = 500;
const QString kUsage =
    QStringLiteral("Použití: veskctl pn512 show ID | set ID POLOŽKA=HODNOTA... | selftest ID");

// A function-local static, so it is built once and shared by show and set. AfterIdChange pauses
// only when set carried ID=, and true puts the record's code table into the unit list.
const ReaderSettingsCommand<TCteckaPN512>& pn512Settings() {
    static const ReaderSettingsCommand<TCteckaPN512> command{
        UnitPN512, kUsage, &Pn512Fields,
        [](DeviceContext& ctx, size_t index, const QString& password, TCteckaPN512& out) {
            return ReadPN512(ctx, index, password, out);
        },
        [](DeviceContext& ctx, size_t index, int oldId, const QString& password) {
            return WritePN512(ctx, index, oldId, password);
        },
        ReaderSettingsCommand<TCteckaPN512>::Restart::AfterIdChange, kRestartWaitMs, true,
        // A value set here is the one to write, whatever the unit held.
        [](const QStringList& settings, TCteckaPN512& record) {
            // Only the key prefix is tested, and without regard to case, so "autoopen=0" also
            // marks AutoOpen as known. This runs after the field words have been applied to the
            // record.
            for (const QString& word : settings) {
                if (word.startsWith(QLatin1String("AutoOpen="), Qt::CaseInsensitive))
                    record.autoOpenKnown = true;
                if (word.startsWith(QLatin1String("ZmenaLED="), Qt::CaseInsensitive))
                    record.zmenaLedKnown = true;
            }
        }};
    return command;
}

// Gives no index when UnitIndex finds none or when the unit is of another type; only the type
// mismatch is reported here.
std::optional<size_t> pn512Unit(Session& s, int id) {
    const std::optional<size_t> index = UnitIndex(s, id);
    if (index && s.context.units[*index].type != UnitPN512) {
        s.printError(QStringLiteral("Zařízení není typ ") + UnitTypeName(UnitPN512));
        return std::nullopt;
    }
    return index;
}

// "selftest ID": the service window's guided test, its lines as they come. A step that failed fails
// the command, so that scripts see it.
int selfTest(Session& s, const QStringList& args) {
    // Any argument count other than two, or an unreadable ID, ends with the usage text before the
    // device is touched.
    const std::optional<int> id = args.size() == 2 ? ParseUnitId(args[1]) : std::nullopt;
    if (!id) {
        s.printError(kUsage);
        return ExitUsage;
    }
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = pn512Unit(s, *id);
    if (!index)
        return FinishRun(s, false);
    // Stored on the unit only after PrepareUnit accepts it, so a failed preparation leaves the
    // listed password as it was.
    QString password = ReaderPassword(s, ctx.units[*index]);
    if (!PrepareUnit(ctx, *id, UnitPN512, password))
        return FinishRun(s, false);
    ctx.units[*index].password = password;
    ctx.ui.progress().hide();
    QString line;
    bool failed = false;
    Pn512TestLog log;
    // Fragments accumulate into the pending line. The failure flag sticks once any fragment comes
    // in the Selhalo or Chyba format or is the literal error tag.
    log.append = [&](const QString& text, Pn512LogFormat f) {
        line += text;
        failed = failed || f == Pn512LogFormat::Selhalo || f == Pn512LogFormat::Chyba ||
                 text == QLatin1String("[Chyba]");
    };
    bool started = false; // the first step's new line comes before anything was written
    // Example: newLine, "A", newLine, newLine, "B" prints "A", then an empty line, then "B" (from
    // the flush below). Only the first call with nothing pending prints nothing.
    log.newLine = [&] {
        if (started || !line.isEmpty())
            s.print(line);
        started = true;
        line.clear();
    };
    const bool ran = RunPn512SelfTest(ctx, *id, log);
    // Text after the last newLine would otherwise be lost.
    if (!line.isEmpty())
        s.print(line);
    // The command fails when the test did not run or any step logged a failure.
    return FinishRun(s, ran && !failed);
}

int pn512(Session& s, const QStringList& args) {
    const QString sub = args.value(0);
    // Show needs exactly the ID, and set needs at least one setting after it. Selftest checks its
    // own arguments.
    if (sub == QLatin1String("show") && args.size() == 2)
        return RunReaderSettings(s, pn512Settings(), args, false);
    if (sub == QLatin1String("set") && args.size() >= 3)
        return RunReaderSettings(s, pn512Settings(), args, true);
    if (sub == QLatin1String("selftest"))
        return selfTest(s, args);
    s.printError(kUsage);
    return ExitUsage;
}

constexpr Command kCommands[] = {
    {"pn512", "show ID | set ID POLOŽKA=HODNOTA... | selftest ID",
     "vypíše nebo nastaví čtečku PN512 (položky a hodnoty jako v souboru .seznam, heslo skryté, dále ID,\n"
     "      ZmenaLED a AutoOpen; set zapíše a přečte zpět) nebo spustí její servisní test (selhaný krok\n"
     "      vrátí chybu)",
     pn512},
};

} // namespace

std::span<const Command> Pn512Commands() {
    return kCommands;
}

} // namespace vesk::cli
