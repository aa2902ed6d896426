/*
 * Runs the two version 1 erase commands over a raw link. Each one purges the link, writes one
 * guarded frame and polls for 2-byte replies while the progress gauge moves. The card erase waits
 * against a time budget derived from the capacity and lets the user retry, ignore or abort. The
 * record erase follows the controller's own progress reports and gives up after a run of empty
 * polls. Closing the progress window stops either loop at its next poll.
 */
#include "controllers/ArdelV1Erase.h"

#include <QFileInfo>

#include <algorithm>

namespace vesk {

namespace {
constexpr int kCardPollMs = 10;
constexpr int kRecordPollMs = 10;
constexpr int kRecordPolls = 1000;

const uint8_t kGuard[2] = {kV1EraseGuard1, kV1EraseGuard2};
} // namespace

V1EraseResult EraseV1Cards(Link& link, Interaction& ui, int capacity) {
    Progress& progress = ui.progress();
    const Gauge gauge = progress.loopGauge();
    // The budget is in milliseconds, 2.5 per card slot: capacity 1000 gives 2500 ms. A negative
    // capacity counts as 0, and the maximum below is kept at 1 or more so the gauge still has a
    // range.
    const int budget = std::max(capacity, 0) * 5 / 2;
    progress.show();
    for (;;) {
        progress.setMaximum(gauge, std::max(budget, 1));
        progress.setPosition(gauge, 0);
        // Purging before each write keeps bytes left over from an earlier attempt from being read
        // as this reply.
        link.purge();
        link.writeRaw(V1Frame(V1Command::EraseCards, kGuard));
        const int64_t start = link.clock().nowMs();
        uint8_t reply[2] = {};
        int have = 0;
        for (;;) {
            const int64_t elapsed = link.clock().nowMs() - start;
            progress.setPosition(gauge, static_cast<int>(std::min<int64_t>(elapsed, budget)));
            if (!progress.shown())
                return V1EraseResult::Stopped;
            // A failed link reads nothing at once: waiting out the budget would only spin.
            if (have >= 2 || elapsed >= budget || !link.error().isEmpty())
                break;
            // The counts add up across polls, so a reply split over several reads is assembled in
            // `reply`.
            have += link.readUpTo(reply + have, 2 - have, kCardPollMs);
        }
        if (have >= 2) {
            link.traceReceived(reply);
            // Two bytes that are neither status fall through to the same question as a time-out.
            if (reply[0] == kV1Done)
                return V1EraseResult::Done;
            if (reply[0] == kV1Refused) {
                ui.showError(QStringLiteral("Operace není povolena - přiložte master kartu"));
                return V1EraseResult::Refused;
            }
        }
        switch (ui.ask(QStringLiteral("Chyba při přípravě čipu"), Buttons::AbortRetryIgnore,
                       MessageKind::Error)) {
        case Answer::Retry:
            continue;
        case Answer::Ignore:
            return V1EraseResult::Ignored;
        default:
            return V1EraseResult::Aborted;
        }
    }
}

V1EraseResult EraseV1Records(Link& link, Interaction& ui, const QString& keyPath) {
    if (!QFileInfo(keyPath).isFile())
        return V1EraseResult::NotStarted;
    TryV1SuperMode(link, keyPath);

    Progress& progress = ui.progress();
    const Gauge gauge = progress.loopGauge();
    progress.setCaption(QStringLiteral("Smazání záznamů"));
    progress.setMaximum(gauge, 65536);
    progress.setPosition(gauge, 0);
    progress.show();

    link.purge();
    link.writeRaw(V1Frame(V1Command::EraseRecords, kGuard));
    uint8_t reply[2] = {};
    int have = 0;
    // The poll count grows only on incomplete reads and every complete reply resets it. The 1000
    // polls of up to 10 ms therefore limit the silence between replies, not the total run time.
    for (int polls = 0; polls < kRecordPolls;) {
        if (!progress.shown())
            return V1EraseResult::Stopped;
        have += link.readUpTo(reply + have, 2 - have, kRecordPollMs);
        if (have < 2) {
            ++polls;
            continue;
        }
        // `have` is reset even for a reply that is then ignored, so the next reply starts again at
        // reply[0].
        have = 0;
        polls = 0;
        link.traceReceived(reply);
        if (reply[0] == static_cast<uint8_t>(V1Command::EraseRecords)) {
            uint8_t done[2] = {};
            // The two bytes after the progress reply are the count done, low byte first: bytes
            // 0x00 0x80 put the gauge at 32768. A short read leaves the gauge where it was.
            if (link.readUpTo(done, 2, 50) == 2)
                progress.setPosition(gauge, done[0] | done[1] << 8);
        } else if (reply[0] == kV1Done) {
            progress.setPosition(gauge, 65536);
            return V1EraseResult::Done;
        } else if (reply[0] == kV1Refused) {
            ui.showError(QStringLiteral("Operace není povolena"));
            return V1EraseResult::Refused;
        }
        // Anything else is not a reply of this command; keep listening.
    }
    ui.showError(QStringLiteral("Zařízení neodpovídá"));
    return V1EraseResult::NoAnswer;
}

} // namespace vesk
