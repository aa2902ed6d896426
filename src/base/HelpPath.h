#pragma once

#include <QString>

#include <optional>

namespace vesk {

// Help documents are named by paths relative to the working directory, written with "\" or "/"
// ("Help\ArdelReader.pdf" and "Help/ArdelReader.pdf" are the same file).

// The path with every "\" turned into "/".
QString helpPathForPlatform(const QString& path);

// The absolute path of an existing regular file that the help path names inside baseDir, or
// nullopt. Parts of the name can come from window captions and device texts, so absolute paths
// and paths that climb out of baseDir ("..") never resolve.
std::optional<QString> resolveHelpFile(const QString& path, const QString& baseDir);

// "Není soubor s nápovědou:" followed by the path as the platform writes it.
QString missingHelpText(const QString& path);

} // namespace vesk
