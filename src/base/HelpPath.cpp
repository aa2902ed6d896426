/*
 * Maps help paths written with either separator to files under a base directory, refusing any name
 * that would leave it.
 */
#include "base/HelpPath.h"

#include <QDir>
#include <QFileInfo>

namespace vesk {

QString helpPathForPlatform(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

std::optional<QString> resolveHelpFile(const QString& path, const QString& baseDir) {
    const QString p = helpPathForPlatform(path);
    if (p.isEmpty() || QDir::isAbsolutePath(p) || p.contains(QChar(0)))
        return std::nullopt;
    const QString clean = QDir::cleanPath(p);
    // cleanPath folds "Help\..\..\x" to "../x", which is refused here; "." would name baseDir
    // itself.
    if (clean == u".." || clean.startsWith(QStringLiteral("../")) || clean == u'.')
        return std::nullopt;
    const QFileInfo info(QDir(baseDir).filePath(clean));
    if (!info.isFile())
        return std::nullopt;
    return info.absoluteFilePath();
}

QString missingHelpText(const QString& path) {
    return QStringLiteral("Není soubor s nápovědou:") + helpPathForPlatform(path);
}

} // namespace vesk
