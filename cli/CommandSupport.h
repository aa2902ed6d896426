#pragma once

#include <QString>

#include <optional>

namespace vesk::cli {

class Session;

// An integer argument within min..max: decimal (a leading zero is no octal), or hexadecimal with
// "0x" or "$".
bool ParseNumber(const QString& text, int min, int max, int& value);

// A file that a command is about to replace: an existing one is only replaced when the user
// agrees on the terminal (a run without one keeps the file), as the save dialogs ask before
// overwriting.
bool ConfirmOverwrite(Session& session, const QString& path);

// The password of --password-file: the first line of the file, or of the standard input for "-",
// without its line end. Nothing (after a message) when it cannot be read.
std::optional<QString> ReadPasswordFile(Session& session, const QString& path);

} // namespace vesk::cli
