/*
 * Writes the listed units back in the way the adapter kind needs, with the options choosing
 * configuration, cards or both. Each write step reports Done, Failed or NotAvailable. withRetry
 * turns a failure into the user's Yes, No or Abort, and the bus and version 1 USB loops store the
 * resulting Flow in each unit's outcome. Outcomes start as not done, so units that are skipped,
 * stopped or aborted stay that way.
 */
#include "session/DeviceContext.h"
#include "controllers/DirectLinkPaths.h"
#include "shell/ShellInternals.h"
#include "shell/ShellOperations.h"
#include "session/SessionQuestions.h"
#include "unitlist/UnitTypeRegistry.h"
#include "link/ArdelV1Protocol.h"
#include "link/AdapterKinds.h"
#include "link/UnitTypes.h"

#include <algorithm>
#include <numeric>

namespace vesk {

namespace {

// NotAvailable means a missing registry slot: the user has already been warned, and the step is
// never retried.
enum class Step { Done, Failed, NotAvailable };
enum class Flow { Done, NotDone, Abort };

bool isController(int type) {
    return UnitTypeRegistry::instance().isController(type);
}

Step fromResult(bool ok) {
    return ok ? Step::Done : Step::Failed;
}

// The configuration (a reader's whole settings) of one unit, as its window writes it.
Step writeConfiguration(DeviceContext& ctx, size_t index) {
    const TSeznamZarizeni& unit = ctx.units[index];
    const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(unit.type);
    if (entry && entry->isController() && entry->writePart)
        return fromResult(entry->writePart(ctx, ctx.units, index, UnitPart::Config));
    if (entry && !entry->isController() && entry->writeUnit)
        return fromResult(entry->writeUnit(ctx, ctx.units, index));
    ctx.ui.showWarning(NotAvailableText(unit.id, unit.type, true));
    return Step::NotAvailable;
}

Step writeCards(DeviceContext& ctx, size_t index) {
    const TSeznamZarizeni& unit = ctx.units[index];
    const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(unit.type);
    if (entry && entry->writePart)
        return fromResult(entry->writePart(ctx, ctx.units, index, UnitPart::Cards));
    ctx.ui.showWarning(
        QStringLiteral("Zařízení %1: zápis karet zatím není k dispozici, karty nebyly zapsány.")
            .arg(unit.id));
    return Step::NotAvailable;
}

// One step with the batch's question after a failure: Yes repeats it, No goes on, Abort ends the
// whole action.
template <class Write> Flow withRetry(DeviceContext& ctx, const QString& question, Write write) {
    for (;;) {
        switch (write()) {
        case Step::Done:
            return Flow::Done;
        case Step::NotAvailable:
            return Flow::NotDone;
        case Step::Failed:
            break;
        }
        const Answer a = AskRetrySkipAbort(ctx, question);
        if (a == Answer::Abort)
            return Flow::Abort;
        if (a != Answer::Yes)
            return Flow::NotDone;
        // The progress window is shown again before each retry.
        ctx.ui.progress().show();
    }
}

void showBatchProgress(DeviceContext& ctx, int count) {
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Zapisuji zařízení"));
    progress.setMaximum(Gauge::Main, count);
    progress.setPosition(Gauge::Main, 0);
    progress.setSecondVisible(true);
    progress.show();
}

void writeOverBus(DeviceContext& ctx, std::vector<UnitOutcome>& outcomes) {
    // The error message is shown only for a closed link; a failed FindHardware returns quietly,
    // and all outcomes stay not done.
    if (!ctx.devices.FindHardware() || !ctx.link.isOpen()) {
        if (!ctx.link.isOpen())
            ctx.ui.showError(LinkFailureText());
        return;
    }
    DeviceListTimerOff timerOff(ctx);
    ctx.clock.sleepMs(50);
    Progress& progress = ctx.ui.progress();
    showBatchProgress(ctx, static_cast<int>(outcomes.size()));
    for (size_t n = 0; n < outcomes.size(); ++n) {
        const size_t i = outcomes[n].index;
        // An index outside the list is skipped and stays not done.
        if (i >= ctx.units.size())
            continue;
        const int id = ctx.units[i].id;
        const int type = ctx.units[i].type;
        // The unit takes the session's code table before anything is written to it.
        takeUnitCodeTable(ctx.units[i], ctx.currentCodeTable);
        // A unit counts as written when something was written to it and nothing failed.
        bool ok = ctx.options.config || (ctx.options.cards && isController(type));
        if (ctx.options.config) {
            const Flow f = withRetry(ctx, QStringLiteral("Chyba při zápisu konfigurace. Opakovat"),
                                     [&] { return writeConfiguration(ctx, i); });
            // Abort leaves this unit and every later one not done, and no end command is sent.
            if (f == Flow::Abort)
                break;
            ok = f == Flow::Done;
        }
        const bool cardsWanted = ctx.options.cards && isController(type);
        // If the progress window was closed after the configuration, this unit's configuration is
        // still ended when auto-end is on. The unit then counts as done only if its configuration
        // was written and no cards were wanted.
        if (!progress.shown()) {
            if (ctx.options.autoEnd)
                ctx.bus.EndConfiguration(id);
            outcomes[n].done = ok && !cardsWanted;
            break;
        }
        if (cardsWanted) {
            const Flow f = withRetry(ctx, QStringLiteral("Chyba při zápisu karet. Opakovat"),
                                     [&] { return writeCards(ctx, i); });
            if (f == Flow::Abort)
                break;
            // Both parts must succeed: a failed configuration keeps ok false whatever the card
            // write gives.
            ok = ok && f == Flow::Done;
        }
        if (ctx.options.autoEnd) {
            if (isController(type))
                ctx.bus.EndConfiguration(id);
            // LeaveConfig is sent to every unit, and controllers get EndConfiguration before it.
            ctx.bus.LeaveConfig(id);
        }
        outcomes[n].done = ok;
        progress.setPosition(Gauge::Main, static_cast<int>(n + 1));
    }
    progress.hide();
    ctx.unitListChanged();
}

// A version 1 controller on its own USB port: the list holds that one controller.
void writeOverV1Usb(DeviceContext& ctx, std::vector<UnitOutcome>& outcomes) {
    // The FindHardware result is not checked here; only the link state below stops the write.
    ctx.devices.FindHardware();
    if (ctx.units.empty() || outcomes.empty())
        return;
    if (!ctx.link.ready()) {
        ctx.ui.showError(LinkFailureText());
        return;
    }
    DeviceListTimerOff timerOff(ctx);
    showBatchProgress(ctx, 1);
    // Only the first outcome is written and recorded, since the version 1 port holds one
    // controller.
    UnitOutcome& outcome = outcomes.front();
    bool ok = ctx.options.config || ctx.options.cards;
    bool stopped = false;
    if (ctx.options.config) {
        const Flow f = withRetry(ctx, QStringLiteral("Chyba při zápisu EEPROM. Opakovat"),
                                 [&] { return writeConfiguration(ctx, outcome.index); });
        ok = f == Flow::Done;
        // An abort, or a progress window closed after the configuration, skips the cards.
        stopped = f == Flow::Abort || !ctx.ui.progress().shown();
    }
    if (!stopped && ctx.options.cards) {
        const Flow f = withRetry(ctx, QStringLiteral("Chyba při zápisu FLASH. Opakovat"),
                                 [&] { return writeCards(ctx, outcome.index); });
        ok = ok && f == Flow::Done;
    } else if (ctx.options.cards) {
        ok = false;
    }
    if (ctx.options.autoEnd)
        EndV1Config(ctx.link);
    outcome.done = ok;
    ctx.ui.progress().hide();
    ctx.unitListChanged();
}
} // namespace

// Builds the same not-done outcomes as the read actions, with id 0 for an index outside the list.
std::vector<UnitOutcome> WriteUnits(DeviceContext& ctx, std::span<const size_t> indexes) {
    std::vector<UnitOutcome> outcomes;
    for (size_t i : indexes)
        outcomes.push_back({i, i < ctx.units.size() ? ctx.units[i].id : 0, false});
    switch (ctx.link.adapterKind()) {
    case AdapterConfigurator:
        writeOverBus(ctx, outcomes);
        break;
    case AdapterArdelV1Usb:
        writeOverV1Usb(ctx, outcomes);
        break;
    case AdapterArdel2015Usb: {
        // That path writes the selected controller (the first when none is).
        const bool written = WriteAllUnitsArdel2015Usb(ctx);
        if (!outcomes.empty())
            outcomes.front().done = written;
        break;
    }
    // Without an adapter nothing is written, no message is shown, and every outcome stays not
    // done.
    case AdapterNone:
        break;
    default:
        ctx.ui.showError(UnsupportedAdapterText());
        break;
    }
    return outcomes;
}

bool WriteAllUnits(DeviceContext& ctx) {
    std::vector<size_t> all(ctx.units.size());
    std::iota(all.begin(), all.end(), size_t{0});
    const std::vector<UnitOutcome> outcomes = WriteUnits(ctx, all);
    // An empty list gives false, so at least one unit must be written for success.
    return !outcomes.empty() && AllDone(outcomes);
}

} // namespace vesk
