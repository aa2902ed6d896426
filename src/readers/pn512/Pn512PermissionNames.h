#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vesk {

// The permission names file (".txt"): one line per permission row, row 1 first, 120 lines in UTF-8.
// It names the rows of the window's grids; the reader never sees it.

// The 120 names; lines past the file's end give empty names, further lines are ignored. Nothing
// (after `error` was set) when the file cannot be read.
std::optional<QStringList> LoadPermissionNames(const QString& path, QString* error);
// Writes exactly 120 lines (missing names empty), CRLF-terminated, atomically.
bool SavePermissionNames(const QString& path, const QStringList& names, QString* error);

} // namespace vesk
