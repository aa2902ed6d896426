/*
 * Moves the 48-byte version 1 configuration block in 8-byte pieces and unlocks the controller with
 * a password. The read tries address 0 first. Only if that is refused does it unlock once with the
 * password and retry at the longer timeout, then read the remaining pieces. The write makes a
 * silent super-mode attempt first and stops at the first piece that does not come back Done.
 * UnlockV1WithPrompt keeps asking through the input box while the password is wrong, until the
 * controller accepts one or the user cancels.
 */
#include "controllers/ArdelV1ConfigBlock.h"

#include "cipher/Cipher.h"

#include <algorithm>

namespace vesk {

namespace {

// Command 21 as the configuration read sends it: no pause before the reply, 200 ms for it.
V1Status unlockForRead(Link& link, const QString& password) {
    // The link is purged before the frame so the 2-byte reply is not mixed with leftovers. Only
    // reply[0] decides the status; a read that returns nothing gives NoReply.
    link.purge();
    const std::array<uint8_t, 16> bytes = PasswordBytes16(password);
    link.writeRaw(V1Frame(V1Command::Unlock, bytes));
    uint8_t reply[2] = {};
    if (link.readUpTo(reply, 2, 200) == 0)
        return V1Status::NoReply;
    link.traceReceived(reply);
    return V1StatusOf(reply[0]);
}

} // namespace

std::optional<V1ConfigBlock> ReadV1ConfigBlock(Link& link, Interaction& ui, const QString& password) {
    const QString noRights = QStringLiteral("Nemáte oprávnění, přiložte master kartu");
    // Address 0 also serves as the rights check. When it comes back Done, its piece is used as the
    // first piece of the block rather than read again.
    V1ConfigPiece piece = ReadV1ConfigPiece(link, 0, 100);
    if (piece.status == V1Status::Refused) {
        if (unlockForRead(link, password) != V1Status::Done) {
            ui.showError(noRights);
            return std::nullopt;
        }
        piece = ReadV1ConfigPiece(link, 0, 200);
        if (piece.status == V1Status::Refused) {
            ui.showError(noRights);
            return std::nullopt;
        }
    }
    V1ConfigBlock block{};
    // Six passes cover addresses 0, 8, ..., 40. The first pass reuses the piece already fetched
    // above.
    for (uint8_t address = 0; address < block.size(); address += 8) {
        if (address > 0)
            piece = ReadV1ConfigPiece(link, address, 200);
        // Any status other than Done, including a refusal after the first piece, ends the read
        // with nothing returned.
        if (piece.status != V1Status::Done) {
            ui.showError(QStringLiteral("Čtení dat selhalo"));
            return std::nullopt;
        }
        std::copy(piece.bytes.begin(), piece.bytes.end(), block.begin() + address);
    }
    return block;
}

bool WriteV1ConfigBlock(Link& link, Interaction& ui, const V1ConfigBlock& block, const QString& keyPath) {
    TryV1SuperMode(link, keyPath);
    Progress& progress = ui.progress();
    const Gauge gauge = progress.loopGauge();
    // The gauge counts bytes from 0 to 48 and moves to address + 8 after each piece that comes
    // back Done. Pieces before a failing one have already been sent.
    progress.setMaximum(gauge, static_cast<int>(block.size()));
    progress.setPosition(gauge, 0);
    for (uint8_t address = 0; address < block.size(); address += 8) {
        const auto piece = std::span<const uint8_t, 8>(block.data() + address, 8);
        const V1Status status = WriteV1ConfigPiece(link, address, piece);
        if (status == V1Status::Refused) {
            ui.showError(QStringLiteral("Operace není povolena"));
            return false;
        }
        if (status != V1Status::Done) {
            ui.showError(QStringLiteral("Chyba při zápisu paměti"));
            return false;
        }
        progress.setPosition(gauge, address + 8);
    }
    return true;
}

V1UnlockResult UnlockV1WithPrompt(Link& link, Interaction& ui, QString& password) {
    if (!link.isOpen()) {
        ui.showError(QStringLiteral("Chyba USB rozhraní"));
        return V1UnlockResult::NoLink;
    }
    // Each refusal asks again, prefilled with the last text entered. Cancelling returns Cancelled,
    // and password keeps the last text the user confirmed. Any status other than Done or Refused
    // ends the loop with "Chyba".
    for (;;) {
        switch (UnlockV1(link, password)) {
        case V1Status::Done:
            return V1UnlockResult::Unlocked;
        case V1Status::Refused: {
            PasswordRequest request;
            request.password = password;
            request.title = QStringLiteral("Špatné heslo");
            request.prompt = QStringLiteral("Zadejte správné heslo");
            const std::optional<PasswordReply> reply = ui.askPassword(request);
            if (!reply)
                return V1UnlockResult::Cancelled;
            password = reply->password;
            break;
        }
        default:
            ui.showError(QStringLiteral("Chyba"));
            return V1UnlockResult::Failed;
        }
    }
}

} // namespace vesk
