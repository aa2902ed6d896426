/*
 * Reads the maintenance key from a text file and derives the response to a unit's challenge.
 * ReadSuperModeKey opens the file, reads at most 4096 bytes and passes them to ParseSuperModeKey.
 * That function keeps only the first line and turns its first sixteen comma-separated integers
 * into key bytes. SuperModeChallengeResponse then mixes those bytes with the challenge.
 */
#include "cipher/SuperModeKey.h"

#include "base/IniFile.h"
#include "cipher/ArdelFirmwareConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace vesk {

namespace {
// The key is one short line; a huge file is not read beyond this.
constexpr qint64 kMaxLineBytes = 4096;

uint8_t rotl(uint8_t x, unsigned s) {
    // The shift count is taken modulo 8, so rotl(x, 9) gives the same result as rotl(x, 1).
    s &= 7;
    return s == 0 ? x : static_cast<uint8_t>((x << s) | (x >> (8 - s)));
}
} // namespace

QString SuperModeKeyPath() {
    return QDir::current().filePath(QString::fromLatin1(kSuperModeFileName));
}

bool SuperModeKeyFileExists(const QString& path) {
    return QFileInfo(path).isFile();
}

std::optional<MaintenanceKey> ParseSuperModeKey(const QByteArray& contents) {
    QByteArray line = contents;
    const qsizetype eol = line.indexOf('\n');
    if (eol >= 0)
        line.truncate(eol);
    const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(','));
    if (fields.size() < 16)
        return std::nullopt;
    MaintenanceKey key{};
    for (size_t n = 0; n < key.size(); ++n) {
        int64_t v = 0;
        // Each field must parse and fit a 32-bit signed integer; only its low byte is kept, so -1
        // gives 0xFF and 256 gives 0.
        if (!IniFile::parseInteger(fields[static_cast<qsizetype>(n)], v) ||
            v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        key[n] = static_cast<uint8_t>(v & 0xFF);
    }
    return key;
}

std::optional<MaintenanceKey> ReadSuperModeKey(const QString& path) {
    QFile f(path);
    if (!SuperModeKeyFileExists(path) || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseSuperModeKey(f.read(kMaxLineBytes));
}

std::array<uint8_t, 16> SuperModeChallengeResponse(const MaintenanceKey& key, const LoginKey& challenge) {
    using namespace firmware;
    std::array<uint8_t, 16> out{};
    // Each of the first eight challenge bytes feeds two outputs. R[j] XORs key[j] rotated by P
    // with the challenge byte rotated by Q. S[j] adds key[8+j] rotated by Q to the challenge byte
    // rotated by P, modulo 256.
    for (size_t j = 0; j < 8; ++j) {
        out[j] = rotl(key[j], kSuperModeRotationP) ^ rotl(challenge[j], kSuperModeRotationQ);
        out[8 + j] = static_cast<uint8_t>(rotl(key[8 + j], kSuperModeRotationQ) +
                                          rotl(challenge[j], kSuperModeRotationP));
    }
    return out;
}

} // namespace vesk
