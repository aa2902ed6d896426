/*
 * Formats a maintenance key as comma-separated decimal bytes, and checks a 16-byte answer to an
 * 8-byte super-mode challenge against the key.
 */
#include "sim/MaintenanceKey.h"

#include <QStringList>

#include <bit>

namespace vesk::sim {

QString maintenanceKeyLine(const SimMaintenanceKey& key) {
    QStringList fields;
    for (uint8_t b : key)
        fields << QString::number(b);
    return fields.join(QLatin1Char(','));
}

// Only the first 16 answer bytes are compared; each challenge byte is checked twice, against key
// bytes 0..7 for the first half and 8..15 for the second.
bool AnswersSuperModeChallenge(const SimMaintenanceKey& key, std::span<const uint8_t, 8> challenge,
                               std::span<const uint8_t> answer) {
    if (answer.size() < 16)
        return false;
    for (size_t j = 0; j < 8; ++j) {
        const auto r = static_cast<uint8_t>(std::rotl(key[j], 3) ^ std::rotl(challenge[j], 5));
        const auto s = static_cast<uint8_t>(std::rotl(key[8 + j], 5) + std::rotl(challenge[j], 3));
        if (answer[j] != r || answer[8 + j] != s)
            return false;
    }
    return true;
}

} // namespace vesk::sim
