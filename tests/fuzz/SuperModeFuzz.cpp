// "SuperMode.txt" as it comes from disk: the key is read from the first line only, never from
// more than the file's first bytes, and a key that was read reads back the same from the text
// that writes it out.
#include "cipher/SuperModeKey.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using namespace vesk;

void require(bool ok) {
    if (!ok)
        std::abort();
}

const QString& keyPath() {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QString::fromLatin1(kSuperModeFileName));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray contents(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<MaintenanceKey> parsed = ParseSuperModeKey(contents);
    {
        QFile out(keyPath());
        require(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(out.write(contents) == contents.size());
    }
    const std::optional<MaintenanceKey> read = ReadSuperModeKey(keyPath());
    // A file is read no further than its first few KiB; a first line that ends within them
    // gives what parsing the whole text gives.
    const qsizetype eol = contents.indexOf('\n');
    if (eol >= 0 && eol < 4096)
        require(read == parsed);
    if (!parsed)
        return 0;

    QStringList fields;
    for (uint8_t b : *parsed)
        fields << QString::number(b);
    require(ParseSuperModeKey(fields.join(u',').toLatin1() + "\r\n") == parsed);

    LoginKey challenge{};
    for (size_t i = 0; i < challenge.size() && i < size; ++i)
        challenge[i] = data[size - 1 - i];
    (void)SuperModeChallengeResponse(*parsed, challenge);
    return 0;
}
