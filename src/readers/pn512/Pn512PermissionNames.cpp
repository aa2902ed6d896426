/*
 * Loads and saves the permission rows' names as a UTF-8 text file, one name per line. Loading
 * always yields exactly kPn512PermissionRows names, padding with empty ones and ignoring extra
 * lines. Saving writes the same count through QSaveFile, so the existing file is replaced only
 * when the commit succeeds.
 */
#include "readers/pn512/Pn512PermissionNames.h"

#include "readers/pn512/CteckaPN512.h"

#include <QFile>
#include <QSaveFile>

namespace vesk {

std::optional<QStringList> LoadPermissionNames(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // A names file is a few kilobytes; a bigger one is not read past what 120 lines could need.
    constexpr qint64 kMaxBytes = 1 << 20;
    const QStringList lines = QString::fromUtf8(file.read(kMaxBytes)).split(u'\n');
    QStringList names;
    for (int row = 0; row < kPn512PermissionRows; ++row) {
        // Rows past the file's last line become empty names.
        QString line = row < lines.size() ? lines[row] : QString();
        // Lines are split on LF only, so a CRLF file leaves a CR at each line's end, which is
        // dropped here.
        if (line.endsWith(u'\r'))
            line.chop(1);
        names << line;
    }
    return names;
}

bool SavePermissionNames(const QString& path, const QStringList& names, QString* error) {
    QByteArray text;
    for (int row = 0; row < kPn512PermissionRows; ++row)
        text += names.value(row).toUtf8() + "\r\n";
    QSaveFile file(path);
    // A short write or a failed commit leaves the existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vesk
