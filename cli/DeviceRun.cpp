/*
 * Fills a device command's run context from the parsed options, finds or adds the unit an ID
 * names, and decides what the unit list written to -o may hold. PrepareDeviceRun comes first: it
 * loads the password, code table and unit list into the Session's DeviceContext and opens the
 * adapter that UnitIndex then queries. A command over several units puts failed units' records
 * back with KeepRecordsOfFailedUnits before FinishRun saves, so the file holds only records the
 * units confirmed.
 */
#include "cli/DeviceRun.h"

#include "cipher/CodeTableFile.h"
#include "cli/CommandSupport.h"
#include "cli/Session.h"
#include "link/AdapterKinds.h"
#include "link/ArdelDirectLink.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "unitlist/UnitListFile.h"

#include <algorithm>

namespace vesk::cli {

bool PrepareDeviceRun(Session& s) {
    DeviceContext& ctx = s.context;
    const Options& o = s.options;
    // Without --config, --cards or --records the context keeps the parts it already has; with any
    // of them all three flags are copied, so the parts not named become false.
    if (o.partsGiven) {
        ctx.options.config = o.config;
        ctx.options.cards = o.cards;
        ctx.options.records = o.records;
    }
    ctx.options.autoEnd = o.autoEnd;
    ctx.options.stopOnError = !o.noStop;
    std::optional<QString> password;
    if (!GivenPassword(s, password))
        return false;
    // Only a password that was actually given replaces the current one; none given leaves the
    // context's password as it is.
    if (password)
        ctx.currentPassword = *password;
    if (!o.codeTablePath.isEmpty()) {
        QString error;
        QString notice;
        if (!LoadCodeTableFile(o.codeTablePath, ctx.currentCodeTable, &error, &notice)) {
            s.printError(error);
            return false;
        }
        // A notice does not stop the run: the table has loaded, and the notice is only printed.
        if (!notice.isEmpty())
            s.printError(notice);
    }
    if (!o.listPath.isEmpty() && loadUnitList(ctx.units, o.listPath, ctx.ui) != FileOutcome::Done)
        return false;
    // The adapter opens last, after everything read from files has succeeded; its info text, when
    // there is any, explains the failure.
    if (!s.openAdapter()) {
        if (!s.devices.infoText().isEmpty())
            s.printError(s.devices.infoText());
        return false;
    }
    return true;
}

std::optional<size_t> UnitIndex(Session& s, int id) {
    DeviceContext& ctx = s.context;
    if (const auto index = ctx.units.findId(id))
        return index;
    ctx.link.purge();
    // A controller reached directly answers for itself, not through the configurator.
    const int kind = ctx.link.adapterKind();
    const bool direct = kind == AdapterArdel2015Usb || kind == AdapterBluetooth;
    const int type =
        direct ? ArdelLink(ctx.link, ctx.bus, ctx.ui).ArdelQueryType(id) : ctx.bus.QueryUnitType(id);
    // A negative type is an error: a short on line D gets its own message, and every other
    // negative value gets the no-answer message.
    if (type < 0) {
        s.printError(type == BusShortOnLineD ? QStringLiteral("Zkrat na lince D")
                                             : QStringLiteral("Zařízení s číslem %1 neodpovídá").arg(id));
        return std::nullopt;
    }
    if (!IsHandledUnitType(type)) {
        s.printError(QStringLiteral("Zařízení s číslem %1 je typu %2, ten program neupravuje")
                         .arg(id)
                         .arg(UnitTypeName(type)));
        return std::nullopt;
    }
    TSeznamZarizeni& unit = ctx.units.appendFoundUnit(id, type);
    if (kind == AdapterBluetooth)
        unit.btAddress = s.bluetoothAddress();
    // The returned index relies on appendFoundUnit placing the new unit last.
    return ctx.units.size() - 1;
}

void KeepRecordsOfFailedUnits(UnitList& units, const UnitList& before,
                              const std::vector<UnitOutcome>& outcomes) {
    for (const UnitOutcome& o : outcomes) {
        if (o.done || o.index >= units.size())
            continue;
        // Records are matched by ID, not by index; a unit that has no record in the earlier list
        // keeps its current one.
        if (const std::optional<size_t> old = before.findId(units[o.index].id))
            units[o.index] = before[*old];
    }
}

int FinishRun(Session& s, const RunResult& r) {
    const int code = r.ok ? ExitOk : ExitFailed;
    const QString& path = s.options.outputPath;
    if (path.isEmpty())
        return code;
    const bool cutShort = r.search == ListSearch::CutShort;
    // A cut-short search without --partial-ok fails and leaves the file untouched even when r.ok
    // is true.
    if (cutShort && !s.options.partialOk) {
        s.printError(QStringLiteral("Hledání neproběhlo celé, seznam nemusí být úplný: soubor %1 zůstal beze "
                                    "změny (neúplný seznam uloží volba --partial-ok)")
                         .arg(path));
        return ExitFailed;
    }
    const bool anyDone =
        std::any_of(r.units.begin(), r.units.end(), [](const UnitOutcome& o) { return o.done; });
    // A failed command with no search and no unit done leaves the file; a failure after a complete
    // search, or with at least one unit done, still saves.
    if (!r.ok && r.search == ListSearch::None && !anyDone) {
        s.printError(QStringLiteral("Příkaz se nezdařil: soubor %1 zůstal beze změny").arg(path));
        return ExitFailed;
    }
    const UnitList& units = s.context.units;
    if (saveUnitList(units, path, s.context.ui) != FileOutcome::Done)
        return ExitFailed;
    if (cutShort)
        s.printError(QStringLiteral("Neúplný seznam uložen do souboru %1").arg(path));
    QStringList stale;
    // Example: three units with only the second done: the file is written, and the first and third
    // are named by their list line, or by ID when their index is outside the list.
    for (const UnitOutcome& o : r.units)
        if (!o.done)
            stale << (o.index < units.size() ? unitListLine(units[o.index]) : QString::number(o.id));
    if (!stale.isEmpty())
        s.printError(
            QStringLiteral("V souboru %1 nejsou aktuální: %2").arg(path, stale.join(QStringLiteral(", "))));
    // The exit code stays the command's own, so a partly done multi-unit run returns ExitFailed
    // even after saving.
    return code;
}

QString ReaderPassword(Session& s, const TSeznamZarizeni& unit) {
    const bool given = !s.options.password.isEmpty() || !s.options.passwordFile.isEmpty();
    // When the user gave a password, PrepareDeviceRun has made it the current one and it wins;
    // otherwise the unit's stored password is used, or the current one when that is empty.
    if (given || unit.password.isEmpty())
        return s.context.currentPassword;
    return unit.password;
}

} // namespace vesk::cli
