#pragma once

#include "base/Interaction.h"
#include "link/ArdelV1Protocol.h"

namespace vesk {

enum class V1EraseResult {
    Done,
    Refused,    // the message has been shown
    NoAnswer,   // the message has been shown
    Stopped,    // the progress window was closed
    Aborted,    // cards: the user chose Abort after the time-out
    Ignored,    // cards: the user chose Ignore; the card write goes on
    NotStarted, // records: no "SuperMode.txt"
};

// Erases the card memory before the cards are written: [4, 170, 85, c], then polls every 10 ms for
// the 2-byte status while the progress gauge follows the elapsed milliseconds, up to capacity x 5/2
// ms. 13 shows "Operace není povolena - přiložte master kartu"; a time-out, or a link that fails,
// asks "Chyba při přípravě čipu" with Abort, Retry (erase again) and Ignore. Shows the progress
// window.
V1EraseResult EraseV1Cards(Link& link, Interaction& ui, int capacity);

// Erases the access records, a maintenance function: only when the key file exists. A silent
// super-mode attempt, then [14, 170, 85, c]; the controller reports progress as [14, x, lo, hi]
// (lo/hi out of 65536) and ends with the status 5 or 13 ("Operace není povolena"). 1000 polls
// without a complete reply end with "Zařízení neodpovídá". Shows the progress window with the
// caption "Smazání záznamů".
V1EraseResult EraseV1Records(Link& link, Interaction& ui, const QString& keyPath = SuperModeKeyPath());

} // namespace vesk
