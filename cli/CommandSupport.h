#pragma once

#include <QString>

#include <optional>

namespace vesk::cli {

class Session;

// Arguments are numbers in the one syntax of base/NumberText.h (parseNumber, parseInt): decimal
// (a leading zero is no octal) or hexadecimal with "0x" or "$".

// A unit ID argument, 1..254.
std::optional<int> ParseUnitId(const QString& text);

// A file that a command is about to replace: an existing one is only replaced when the user
// agrees on the terminal (a run without one keeps the file), as the save dialogs ask before
// overwriting.
bool ConfirmOverwrite(Session& session, const QString& path);

// The password of --password-file: the first line of the file, or of the standard input for "-",
// without its line end. Nothing (after a message) when it cannot be read.
std::optional<QString> ReadPasswordFile(Session& session, const QString& path);

// The password the run was given: --password, else --password-file (see ReadPasswordFile). `out`
// stays empty when neither is given; false after a message when the file cannot be read.
bool GivenPassword(Session& session, std::optional<QString>& out);

} // namespace vesk::cli
