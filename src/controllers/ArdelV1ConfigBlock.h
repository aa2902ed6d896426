#pragma once

#include "base/Interaction.h"
#include "link/ArdelV1Protocol.h"

#include <array>
#include <optional>

namespace vesk {

// The controller's 48-byte configuration block, moved in six 8-byte pieces at 0, 8, ..., 40.
using V1ConfigBlock = std::array<uint8_t, 48>;

// Reads the block: command 19 for address 0 (100 ms); when that is refused (13), unlocks with the
// password (command 21, reply within 200 ms; anything but 5 shows "Nemáte oprávnění, přiložte
// master kartu") and asks address 0 again (200 ms); then the other pieces (200 ms). A piece that
// does not come back as [19, 8 bytes, check] shows "Čtení dat selhalo". No super-mode attempt is
// made here; the caller makes it first.
std::optional<V1ConfigBlock> ReadV1ConfigBlock(Link& link, Interaction& ui, const QString& password);

// Writes the block after a silent super-mode attempt, piece by piece with the progress gauge
// advancing by 8 (0..48). 13 shows "Operace není povolena", any other reply "Chyba při zápisu
// paměti"; true after the sixth piece. Bytes 13..15 are reserved and should be zero.
bool WriteV1ConfigBlock(Link& link, Interaction& ui, const V1ConfigBlock& block,
                        const QString& keyPath = SuperModeKeyPath());

enum class V1UnlockResult { Unlocked, Cancelled, Failed, NoLink };

// "Odemknout": command 21 with the password; on 13 asks for the right one in an input box
// ("Špatné heslo" / "Zadejte správné heslo", prefilled with the password) and tries again with it;
// `password` receives every text the user confirmed. Any other reply shows "Chyba"; no open link
// shows "Chyba USB rozhraní" (the caller tries to open the adapter before).
V1UnlockResult UnlockV1WithPrompt(Link& link, Interaction& ui, QString& password);

} // namespace vesk
