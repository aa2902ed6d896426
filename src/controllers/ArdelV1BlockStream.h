#pragma once

#include "base/Interaction.h"
#include "link/ArdelV1Protocol.h"

#include <vector>

namespace vesk {

// How a block stream ended.
enum class V1StreamEnd {
    Complete,   // the end of the table, or of the record memory
    Refused,    // "Operace není povolena - přiložte master kartu"
    Stopped,    // the progress window was closed
    Declined,   // the user chose not to go on after a bad reply
    LinkFailed, // "Chyba FTDI:" + the link's error
    BadCheck,   // the check byte stayed wrong for kMaxV1CheckRetries requests of one offset
};

struct V1StreamResult {
    std::vector<V1Block> blocks;
    V1StreamEnd end = V1StreamEnd::Complete;
};

inline constexpr uint32_t kV1RecordMemoryBytes = 65536; // 2048 records of 32 bytes
// A check byte that is wrong again and again (a noisy cable, a controller that sums differently)
// would repeat one offset forever; after this many tries the read ends with a message.
inline constexpr int kMaxV1CheckRetries = 10;

// Both show the progress window (gauge = offset) and treat its closing as Stop. The caller makes the
// silent super-mode attempt (TryV1SuperMode) first, as before every read of the controller.
//
// Reads the card table with command 2: [2, offset (4 bytes), c], 2 ms, [2, 32 bytes, check] within
// 50 ms, offset += 32. Ends at the first card whose type byte is 255, or when `capacity` cards
// (all of a full table) have come; `expectedCards` sizes the progress gauge.
V1StreamResult ReadV1Cards(Link& link, Interaction& ui, int capacity, int expectedCards);
// Reads the access records with command 1 over the whole record memory; empty slots (type byte
// 255) are skipped.
V1StreamResult ReadV1Records(Link& link, Interaction& ui);

} // namespace vesk
