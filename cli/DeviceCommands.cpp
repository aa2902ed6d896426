/*
 * Implements the search, read, write, login and end-config commands against units on the bus. Each
 * command checks its arguments, runs PrepareDeviceRun, works on the context's unit list, prints
 * the list or per-unit outcomes, and ends with FinishRun to produce the exit code. Read and write
 * first copy the list so that units that fail get their earlier records back through
 * KeepRecordsOfFailedUnits. The configurator adapter uses the fast bus scan; other adapters, or
 * --step, use the step-by-step search.
 */
#include "cli/CommandSupport.h"
#include "cli/Commands.h"
#include "cli/DeviceRun.h"
#include "cli/Session.h"
#include "controllers/ControllerAccess.h"
#include "link/AdapterKinds.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "session/Login.h"
#include "session/PrepareUnit.h"
#include "shell/ShellOperations.h"

#include <algorithm>
#include <numeric>
#include <span>

namespace vesk::cli {

namespace {

// The access level login asks for when --level is absent.
constexpr int kDefaultLevel = 5;

// Checks only whether an option is set, not whether the password file can be read.
bool passwordGiven(const Session& s) {
    return !s.options.password.isEmpty() || !s.options.passwordFile.isEmpty();
}

void printList(Session& s) {
    for (const QString& line : s.context.units.lines())
        s.print(line);
}

void printOutcomes(Session& s, const std::vector<UnitOutcome>& outcomes, const char* done,
                   const char* notDone) {
    for (const UnitOutcome& o : outcomes) {
        // An index outside the list falls back to printing the bare ID.
        const QString line =
            o.index < s.context.units.size() ? unitListLine(s.context.units[o.index]) : QString::number(o.id);
        s.print(line + QStringLiteral(": ") + QString::fromUtf8(o.done ? done : notDone));
    }
}

std::vector<size_t> allIndexes(const UnitList& units) {
    std::vector<size_t> v(units.size());
    // Fills 0..size-1; for example, three units give {0, 1, 2}.
    std::iota(v.begin(), v.end(), size_t{0});
    return v;
}

// The list indexes of the IDs named, all when none is; false when an ID is bad or not listed.
bool indexesOf(Session& s, const QStringList& ids, std::vector<size_t>& out) {
    // With no IDs given, every listed unit is used, so an empty list gives no indexes and still
    // succeeds.
    if (ids.isEmpty()) {
        out = allIndexes(s.context.units);
        return true;
    }
    // Duplicates are kept, so an ID named twice is processed twice.
    for (const QString& text : ids) {
        const std::optional<int> id = ParseUnitId(text);
        if (!id) {
            s.printError(QStringLiteral("Chybné ID %1 (1-254)").arg(text));
            return false;
        }
        const auto index = s.context.units.findId(*id);
        if (!index) {
            s.printError(QStringLiteral("Jednotka %1 není v seznamu").arg(*id));
            return false;
        }
        out.push_back(*index);
    }
    return true;
}

bool allDone(const std::vector<UnitOutcome>& outcomes) {
    // An empty outcome list counts as all done.
    return std::all_of(outcomes.begin(), outcomes.end(), [](const UnitOutcome& o) { return o.done; });
}

// Reads the listed units at `indexes`; a unit whose read failed keeps the record it had in `before`
// (the list as the command began). A unit that only the command's own search listed keeps what was
// read of it (its name), not the bare entry the search made.
RunResult readListed(Session& s, bool prepareLink, std::span<const size_t> indexes, const UnitList& before,
                     ListSearch search = ListSearch::None) {
    DeviceContext& ctx = s.context;
    RunResult r;
    r.search = search;
    r.units = ReadUnits(ctx, prepareLink, indexes);
    r.ok = allDone(r.units);
    KeepRecordsOfFailedUnits(ctx.units, before, r.units);
    return r;
}

// The search of the adapter kind. With the configurator the bus scan, then (unless only the scan
// is asked for) every unit found is read; otherwise the step-by-step search, whose outcome tells
// nothing about single units, so the whole list counts as incomplete when it failed.
RunResult searchBus(Session& s, bool readFound) {
    DeviceContext& ctx = s.context;
    RunResult r;
    // A step search is one pass whose success alone sets whether the search was complete.
    if (ctx.link.adapterKind() != AdapterConfigurator || s.options.step) {
        r.ok = StepSearchAndRead(ctx);
        r.search = r.ok ? ListSearch::Complete : ListSearch::CutShort;
        return r;
    }
    // Taken before the scan, so it holds only the units that were already listed.
    const UnitList before = ctx.units;
    // Scans unit IDs 1 through 255.
    if (!FastSearch(ctx, 1, 255)) {
        r.search = ListSearch::CutShort;
        return r;
    }
    r.search = ListSearch::Complete;
    if (!readFound) {
        r.ok = true;
        return r;
    }
    // Waits 500 ms between the scan and the reads; read does the same after its own scan.
    ctx.clock.sleepMs(500);
    return readListed(s, false, allIndexes(ctx.units), before, ListSearch::Complete);
}

int search(Session& s, const QStringList& args) {
    if (!args.isEmpty()) {
        s.printError(
            QStringLiteral("Použití: veskctl search [--fast|--step] [-o SOUBOR.seznam] [--partial-ok]"));
        return ExitUsage;
    }
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    const RunResult r = searchBus(s, !s.options.fast);
    printList(s);
    return FinishRun(s, r);
}

int read(Session& s, const QStringList& args) {
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const UnitList before = ctx.units;
    // Whether a list existed beforehand decides both the prepareLink flag and the search state
    // reported at the end.
    const bool listed = !ctx.units.empty();
    if (!listed) {
        // Nothing listed yet: the bus is searched first, as "Prohledat" does.
        const RunResult found = searchBus(s, false);
        // A failed scan, or any adapter other than the configurator, ends the run here with the
        // list printed and the search outcome as the result.
        if (!found.ok || ctx.link.adapterKind() != AdapterConfigurator) {
            printList(s);
            return FinishRun(s, found);
        }
        ctx.clock.sleepMs(500);
    }
    std::vector<size_t> indexes;
    if (!indexesOf(s, args, indexes))
        return ExitUsage;
    // prepareLink is true only for a list that existed before; right after this run's own scan it
    // is false.
    const RunResult r = readListed(s, listed, indexes, before, listed ? ListSearch::None : ListSearch::Complete);
    printOutcomes(s, r.units, "přečteno", "nepřečteno");
    return FinishRun(s, r);
}

int write(Session& s, const QStringList& args) {
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    // An empty list is a usage error, because write has nothing to send.
    if (ctx.units.empty()) {
        s.printError(QStringLiteral("Zápis potřebuje seznam jednotek: --list SOUBOR.seznam"));
        return ExitUsage;
    }
    std::vector<size_t> indexes;
    if (!indexesOf(s, args, indexes))
        return ExitUsage;
    const UnitList before = ctx.units;
    RunResult r;
    r.units = WriteUnits(ctx, indexes);
    r.ok = allDone(r.units);
    KeepRecordsOfFailedUnits(ctx.units, before, r.units);
    printOutcomes(s, r.units, "zapsáno", "nezapsáno");
    return FinishRun(s, r);
}

int login(Session& s, const QStringList& args) {
    const std::optional<int> id = args.size() == 1 ? ParseUnitId(args[0]) : std::nullopt;
    if (!id) {
        s.printError(QStringLiteral("Použití: veskctl login ID [--level R] (ID 1-254)"));
        return ExitUsage;
    }
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    const std::optional<size_t> index = UnitIndex(s, *id);
    if (!index)
        return ExitFailed;
    TSeznamZarizeni& unit = ctx.units[*index];
    // When --password or --password-file is given, the session's current password replaces the
    // unit's.
    if (passwordGiven(s))
        unit.password = ctx.currentPassword;
    const int required = s.options.level.value_or(kDefaultLevel);
    Progress& progress = ctx.ui.progress();
    bool granted = false;
    int level = 0;
    // Ardel controllers are asked for the required level through GetRights. Other types are
    // prepared and then logged in as readers, with the password falling back to the current one
    // and stored on the unit once preparation succeeds.
    if (unit.type == UnitArdelV1 || unit.type == UnitArdel2015) {
        progress.show();
        granted = GetRights(ctx, *index, required);
        level = ctx.accessLevel();
    } else {
        QString password = unit.password.isEmpty() ? ctx.currentPassword : unit.password;
        if (PrepareUnit(ctx, *id, unit.type, password)) {
            ctx.units[*index].password = password;
            level = ReaderLogin(ctx, *id, password, true);
            // For readers, any level above 0 counts as granted; the required level is not
            // compared.
            granted = level > 0;
        }
    }
    // Hiding the progress line runs on both paths, even where it was never shown.
    progress.hide();
    s.print(DeviceContext::accessLevelText(level));
    return FinishRun(s, granted);
}

int endConfig(Session& s, const QStringList& args) {
    if (!args.isEmpty()) {
        s.printError(QStringLiteral("Příkaz end-config nemá argumenty"));
        return ExitUsage;
    }
    if (!PrepareDeviceRun(s))
        return ExitFailed;
    DeviceContext& ctx = s.context;
    // Without a saved list the configurator finds the units first.
    if (ctx.units.empty() && ctx.link.adapterKind() == AdapterConfigurator && !FastSearch(ctx, 1, 255))
        return FinishRun(s, RunResult{false, ListSearch::CutShort, {}});
    // The resulting access level is printed whether or not ending configuration mode succeeded.
    const bool ok = EndConfigAllUnits(ctx);
    s.print(DeviceContext::accessLevelText(ctx.accessLevel()));
    return FinishRun(s, ok);
}

constexpr Command kCommands[] = {
    {"search", "[--fast|--step] [-o SOUBOR.seznam [--partial-ok]]",
     "prohledá sběrnici (a přečte nalezené jednotky)", search},
    {"read", "[ID...] [-o SOUBOR.seznam]", "přečte jednotky ze seznamu (bez --list nejdřív hledá)", read},
    {"write", "[ID...] --list SOUBOR.seznam", "zapíše jednotky ze seznamu", write},
    {"login", "ID [--level R]", "přihlásí se k jednotce a vypíše úroveň přístupu", login},
    {"end-config", "", "ukončí konfigurační režim všech jednotek", endConfig},
};

} // namespace

std::span<const Command> DeviceCommands() {
    return kCommands;
}

} // namespace vesk::cli
