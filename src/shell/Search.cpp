/*
 * Implements the search and batch-read actions. Search uses the configurator's fast scan when that
 * adapter is in use and the step search otherwise. FastSearch clears the list, resets the
 * configurator, starts the bus scan and lets scan collect the answering units while it follows the
 * configurator's progress replies. FastSearchAndRead then reads every listed unit. The read
 * functions build one UnitOutcome per index, all not done, and readUnits fills them in as it goes,
 * so units it never reached stay not done.
 */
#include "session/DeviceContext.h"
#include "shell/ShellInternals.h"
#include "shell/ShellOperations.h"
#include "session/SessionQuestions.h"
#include "link/AdapterKinds.h"
#include "link/UnitTypes.h"

#include <algorithm>
#include <numeric>

namespace vesk {

namespace {
// The longest time scan waits without the position moving before it reports the scan as failed.
constexpr int kScanSilenceMs = 3000;

bool configuratorReady(DeviceContext& ctx) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!ctx.link.ready()) {
        ctx.ui.showError(LinkFailureText());
        return false;
    }
    return true;
}

// Builds the indexes 0..size-1, so a list of 3 gives {0, 1, 2}.
std::vector<size_t> allIndexes(const UnitList& units) {
    std::vector<size_t> v(units.size());
    std::iota(v.begin(), v.end(), size_t{0});
    return v;
}

// An index past the list end gets id 0; it stays not done because readUnits does not read it.
std::vector<UnitOutcome> notDone(const DeviceContext& ctx, std::span<const size_t> indexes) {
    std::vector<UnitOutcome> out;
    for (size_t i : indexes)
        out.push_back({i, i < ctx.units.size() ? ctx.units[i].id : 0, false});
    return out;
}

enum class ScanEnd { Complete, Stopped, Failed, ShortOnLineD };

// The configurator walks the IDs itself: unit answers (type 10 answers to its type queries) come
// as replies 5, its progress as replies 27 [id, found].
ScanEnd scan(DeviceContext& ctx, int first, int last) {
    Bus& bus = ctx.bus;
    Progress& progress = ctx.ui.progress();
    int position = first;
    int64_t since = ctx.clock.nowMs();
    // Set after each scan poll and cleared by the no-message reply, so pending or poll-again
    // replies send at most one poll until the configurator has answered.
    bool pollOutstanding = false;
    auto moved = [&](int to) {
        position = to;
        progress.setPosition(Gauge::Main, position - first);
        since = ctx.clock.nowMs();
    };
    // The position moves only through moved, and the loop ends when it reaches last.
    while (position < last) {
        if (!ctx.link.ready())
            return ScanEnd::Failed;
        Reply r;
        const int code = bus.PrectiPrikaz(r);
        bus.updateShortOnLineD(code, r);
        // A short on line D ends the scan at once, before any other reply is looked at.
        if (code == reply::kLineState && Bus::isShortOnLineD(code, r))
            return ScanEnd::ShortOnLineD;
        if ((code == reply::kMessagePending || code == reply::kPollAgain) && !pollOutstanding) {
            bus.SendScanPoll();
            pollOutstanding = true;
        } else if (code == reply::kNoMessage) {
            pollOutstanding = false;
        } else if (code == reply::kBusMessage) {
            const int source = r.source();
            // Only unit-type answers from IDs between the current position and last are taken, so
            // a late answer from an ID already passed is not listed a second time.
            if (r.type() == bus::kTypeAnswer && r.code() == bus::answer::kUnitType && source >= position &&
                source <= last) {
                // The type is little-endian in bytes 6 and 7: bytes 3 and 1 give 3 + 256 = 259.
                const int type = r[6] + 256 * r[7];
                if (IsHandledUnitType(type)) {
                    ctx.units.appendFoundUnit(source, type);
                    ctx.unitListChanged();
                }
                // The position moves to the answering ID even when its type is not handled.
                moved(source);
            }
            bus.SendScanPoll();
            pollOutstanding = true;
        } else if (code == reply::kScanPosition) {
            moved(r[0]);
        } else if (code == reply::kReset) {
            return ScanEnd::Failed;
        } else {
            // Any other reply checks the progress window: if the user has closed it, the scan stop
            // is sent and the scan ends as Stopped.
            if (!progress.shown()) {
                bus.StopBusScan();
                return ScanEnd::Stopped;
            }
            if (code == reply::kNone)
                ctx.link.waitReadable(1);
        }
        // since is renewed only by moved, so replies that carry no progress do not keep the scan
        // alive.
        if (ctx.clock.nowMs() - since > kScanSilenceMs)
            return ScanEnd::Failed;
    }
    return ScanEnd::Complete;
}
} // namespace

bool FastSearch(DeviceContext& ctx, int first, int last) {
    if (!configuratorReady(ctx))
        return false;
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Získávám seznam"));
    progress.setMaximum(Gauge::Main, last - first);
    progress.setPosition(Gauge::Main, 0);
    progress.setSecondVisible(false);
    progress.show();
    // The list is emptied before the scan, so a failed or stopped scan leaves only the units found
    // so far.
    ctx.units.clear();
    ctx.unitListChanged();

    if (!ResetConfiguratorForBus(ctx, 200))
        return false;
    ctx.bus.StartBusScan(static_cast<uint8_t>(first), static_cast<uint8_t>(last));
    if (!ctx.link.ready()) {
        progress.hide();
        ctx.ui.showError(QStringLiteral("Chyba hledání"));
        return false;
    }
    const ScanEnd end = scan(ctx, first, last);
    if (end == ScanEnd::ShortOnLineD) {
        ctx.bus.setShortOnLineD(true);
        progress.hide();
        ctx.ui.showError(QStringLiteral("Zkrat na lince D"), QStringLiteral("Chyba"));
        return false;
    }
    // The gauge is filled before hiding for every end except the short on line D.
    progress.setPosition(Gauge::Main, last - first);
    progress.hide();
    if (end == ScanEnd::Failed) {
        ctx.ui.showError(
            QStringLiteral("Došlo k chybě při hledání, seznam nemusí být úplný, zkuste hledání zopakovat"));
        return false;
    }
    return true;
}

bool FastSearchAndRead(DeviceContext& ctx) {
    DeviceListTimerOff timerOff(ctx);
    // Short pauses surround the search, and the device-list timer stays off for the whole action.
    ctx.clock.sleepMs(50);
    if (!FastSearch(ctx, 1, 255))
        return false;
    ctx.clock.sleepMs(500);
    return ReadAllUnits(ctx, false);
}

bool AllDone(std::span<const UnitOutcome> outcomes) {
    return std::all_of(outcomes.begin(), outcomes.end(), [](const UnitOutcome& o) { return o.done; });
}

namespace {
// The outcome of each unit in `outcomes`; false when the link could not be prepared.
bool readUnits(DeviceContext& ctx, bool prepareLink, std::vector<UnitOutcome>& outcomes) {
    // With prepareLink false, the caller has already checked and reset the link.
    if (prepareLink && (!configuratorReady(ctx) || !ResetConfiguratorForBus(ctx, 200)))
        return false;
    DeviceListTimerOff timerOff(ctx);
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Čtu zařízení"));
    progress.setMaximum(Gauge::Main, static_cast<int>(outcomes.size()));
    progress.setPosition(Gauge::Main, 0);
    progress.setSecondVisible(true);
    progress.show();
    for (size_t n = 0; n < outcomes.size(); ++n) {
        const size_t i = outcomes[n].index;
        // An index outside the list is not read and stays not done.
        outcomes[n].done = i < ctx.units.size() && ReadUnit(ctx, i);
        // Closing the progress window stops the loop before the next unit; every unit after it
        // keeps done false.
        if (!progress.shown())
            break;
        progress.setPosition(Gauge::Main, static_cast<int>(n + 1));
        ctx.clock.sleepMs(50);
    }
    progress.hide();
    return true;
}
} // namespace

std::vector<UnitOutcome> ReadUnits(DeviceContext& ctx, bool prepareLink, std::span<const size_t> indexes) {
    std::vector<UnitOutcome> outcomes = notDone(ctx, indexes);
    readUnits(ctx, prepareLink, outcomes);
    return outcomes;
}

bool ReadAllUnits(DeviceContext& ctx, bool prepareLink) {
    const std::vector<size_t> all = allIndexes(ctx.units);
    std::vector<UnitOutcome> outcomes = notDone(ctx, all);
    // An empty list gives true, because AllDone of no outcomes holds.
    return readUnits(ctx, prepareLink, outcomes) && AllDone(outcomes);
}

bool Search(DeviceContext& ctx) {
    // Failures are reported by the search itself, not by the driver layer.
    ctx.link.setErrorBoxHandler({});
    if (ctx.link.adapterKind() == AdapterConfigurator)
        return FastSearchAndRead(ctx);
    return StepSearchAndRead(ctx);
}

} // namespace vesk
