#pragma once

#include "base/CodeTable.h"

#include <QString>

namespace vesk {

// Texts of the code-table file dialogs.
inline constexpr const char* kLoadCodeTableTitle = "Načíst šifrovací tabulku";
inline constexpr const char* kSaveCodeTableTitle = "Uložit šifrovací tabulku";
inline constexpr const char* kCodeTableFilter = "Šifrovací tabulka (*.CodeTable)";
inline constexpr const char* kControllerCodeTableFilter = "Kódové tabulky (*.CodeTable)";
inline constexpr const char* kCodeTableSuffix = "CodeTable";

// Reads a ".CodeTable" file as importCodeTable does (base/CodeTableImport.h): its 256 bytes, or the
// text form. A file that cannot be read or is shorter than 256 bytes leaves `table` untouched and
// returns false with a message in `error`. A table taken from the start of a longer file sets
// `notice` to the warning the user must see before the table is used.
bool LoadCodeTableFile(const QString& path, CodeTable& table, QString* error = nullptr,
                       QString* notice = nullptr);

// Writes the 256 bytes atomically, readable by the owner only (the table is key material). On
// failure `error` receives "Chyba při ukládání" and the file is as it was.
bool SaveCodeTableFile(const QString& path, const CodeTable& table, QString* error = nullptr);

// The text form of settings files: 512 upper-case hexadecimal digits, T[0] first.
QString CodeTableToText(const CodeTable& table);
// Reading pads a shorter text on the right with "0" to 512 digits and ignores digits beyond 512;
// a pair that is not hexadecimal gives 0.
CodeTable CodeTableFromText(const QString& text);

// A new table of 256 independent random bytes from the system's cryptographic generator.
CodeTable NewRandomCodeTable();

bool IsAllZero(const CodeTable& table);
bool SameCodeTable(const CodeTable& a, const CodeTable& b);

} // namespace vesk
