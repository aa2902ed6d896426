#pragma once

#include "base/CodeTable.h"

#include <QByteArray>
#include <QString>

namespace vesk {

// Reading a ".CodeTable" file: 256 raw bytes, T[0] first. A file holding the table's text form
// (512 hexadecimal digits, as the program prints a table, with or without a line end) is read as
// that text; a longer file of any other kind gives its first 256 bytes, and the caller tells the
// user that the file is longer than a table before the table is used.
struct CodeTableImport {
    enum class Status {
        NoFile,     // empty name, missing file or not a regular file: the table stays, silently
        Loaded,     // table holds the file's table
        TooShort,   // the file has fewer than 256 bytes and is not the text form: the table stays
        Unreadable, // the file exists but cannot be read: the table stays
    };
    Status status = Status::NoFile;
    CodeTable table{};
    qint64 size = 0;              // bytes in the file
    bool fromText = false;        // Loaded from the text form
    bool longerThanTable = false; // Loaded from the first 256 bytes of a longer file
    QString errorString;          // why, when Unreadable
};

CodeTableImport importCodeTable(const QString& path);
// The same for the file's contents, `fileSize` bytes in all of which `head` is the start (at least
// the first 1 KiB, or the whole file when shorter).
CodeTableImport decodeCodeTableFile(const QByteArray& head, qint64 fileSize);

// The message for TooShort and Unreadable (empty for the others).
QString codeTableImportMessage(const CodeTableImport& import, const QString& path);
// The warning for a table taken from the start of a longer file (empty for the others).
QString codeTableImportNotice(const CodeTableImport& import, const QString& path);

} // namespace vesk
