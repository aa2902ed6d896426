#pragma once

#include "base/CodeTable.h"

#include <QString>

namespace vesk {

// Reading the code table that the credentials window names: the first 256 bytes of the file.
struct CodeTableImport {
    enum class Status {
        NoFile,     // empty name, missing file or not a regular file: the table stays, silently
        Loaded,     // table holds the file's first 256 bytes
        TooShort,   // the file has fewer than 256 bytes: the table stays
        Unreadable, // the file exists but cannot be read: the table stays
    };
    Status status = Status::NoFile;
    CodeTable table{};
    qint64 size = 0;     // bytes found when TooShort
    QString errorString; // why, when Unreadable
};

CodeTableImport importCodeTable(const QString& path);

// The message for TooShort and Unreadable (empty for the others).
QString codeTableImportMessage(const CodeTableImport& import, const QString& path);

} // namespace vesk
