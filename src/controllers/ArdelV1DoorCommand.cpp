/*
 * Builds and sends the version 1 door command. RunV1DoorCommand first asks the bus for a fresh
 * login key and stores it in the caller's key. It then enciphers a 16-byte block with that key:
 * the firmware tag, the argument, a zero and random fill. The block goes out as 17 data bytes led
 * by the command number, and the unit's status byte is read back. Every failure, and a zero
 * status, asks an Abort/Retry question, and each retry starts over with a new key.
 */
#include "controllers/ArdelV1DoorCommand.h"

#include "cipher/ArdelFirmwareConstants.h"
#include "link/Link.h"
#include "cipher/Cipher.h"
#include "cipher/SecureRandom.h"

#include <algorithm>

namespace vesk {

std::array<uint8_t, 16> BuildV1DoorCommandBlock(const CodeTable& table, const LoginKey& loginKey,
                                                uint8_t argument) {
    std::array<uint8_t, 16> block{};
    const auto& tag = firmware::kV1DoorCommandTag;
    std::copy(tag.begin(), tag.end(), block.begin());
    block[tag.size()] = argument;
    block[tag.size() + 1] = 0;
    // The random fill makes two commands with the same argument and key encipher to different
    // blocks.
    FillSecureRandom(std::span<uint8_t>(block).subspan(tag.size() + 2));
    EncipherBlock(table, loginKey, block, kLoginSteps);
    return block;
}

std::array<uint8_t, 17> V1DoorCommandData(const std::array<uint8_t, 16>& block) {
    std::array<uint8_t, 17> data{};
    data[0] = 17;
    std::copy(block.begin(), block.end(), data.begin() + 1);
    return data;
}

bool RunV1DoorCommand(V1DoorCommandBus& bus, Interaction& ui, int adapterKind, const CodeTable& table,
                      uint8_t argument, LoginKey& loginKey) {
    if (adapterKind != AdapterConfigurator)
        return false;
    auto retry = [&](const char* text) {
        return ui.ask(QString::fromUtf8(text), Buttons::AbortRetry) == Answer::Retry;
    };
    for (;;) {
        LoginKey fresh{};
        switch (bus.requestFreshKey(fresh)) {
        case V1DoorCommandBus::KeyReply::NoAnswer:
            if (retry("Zařízení neodpovídá (OpenExt 1). Opakovat?"))
                continue;
            return false;
        case V1DoorCommandBus::KeyReply::BadAnswer:
            if (retry("Zařízení neodpovídá (OpenExt 2). Opakovat?"))
                continue;
            return false;
        case V1DoorCommandBus::KeyReply::Ok:
            break;
        }
        // The key is stored before the block is built, so the caller keeps the key of the last
        // attempt even when that attempt then fails.
        loginKey = fresh;
        const auto data = V1DoorCommandData(BuildV1DoorCommandBlock(table, loginKey, argument));
        // A send that fails counts as silence: no status is awaited and the OpenExt 3 question
        // follows.
        const std::optional<uint8_t> status = bus.sendCommand(data) ? bus.awaitCommandStatus() : std::nullopt;
        if (!status) {
            if (retry("Zařízení neodpovídá (OpenExt 3). Opakovat?"))
                continue;
            return false;
        }
        // Any non-zero status counts as accepted; zero is a refusal, asked as OpenExt 4.
        if (*status != 0)
            return true;
        if (!retry("Nemáte oprávnění (OpenExt 4). Opakovat?"))
            return false;
    }
}

} // namespace vesk
