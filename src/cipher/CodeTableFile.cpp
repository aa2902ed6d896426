/*
 * Loads a 256-byte code table through importCodeTable, saves it, and converts it to and from hex
 * text. Creates random tables and compares them. On load failure, the output table is left
 * untouched and a Czech message is written when an error pointer is given. On success, an import
 * notice is produced instead.
 */
#include "cipher/CodeTableFile.h"

#include "base/CodeTableImport.h"
#include "base/HexDigit.h"
#include "cipher/SecureRandom.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace vesk {

bool LoadCodeTableFile(const QString& path, CodeTable& table, QString* error, QString* notice) {
    const CodeTableImport import = importCodeTable(path);
    switch (import.status) {
    case CodeTableImport::Status::NoFile:
    case CodeTableImport::Status::Unreadable:
        if (error)
            *error = QStringLiteral("Soubor šifrovací tabulky nelze otevřít: ") + path;
        return false;
    case CodeTableImport::Status::TooShort:
        if (error)
            *error = QStringLiteral("Soubor šifrovací tabulky je příliš krátký (%1 bajtů, potřeba 256): %2")
                         .arg(import.size)
                         .arg(path);
        return false;
    case CodeTableImport::Status::Loaded:
        break;
    }
    // Only a successful import reaches this assignment.
    table = import.table;
    if (notice)
        *notice = codeTableImportNotice(import, path);
    return true;
}

bool SaveCodeTableFile(const QString& path, const CodeTable& table, QString* error) {
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any existing file as it was. The permissions limit the file to its owner.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const auto size = static_cast<qint64>(table.size());
        // The && stops before commit when fewer bytes were written, so a short write is never
        // committed.
        ok = f.write(reinterpret_cast<const char*>(table.data()), size) == size && f.commit();
    }
    if (!ok && error)
        *error = QStringLiteral("Chyba při ukládání");
    return ok;
}

QString CodeTableToText(const CodeTable& table) {
    const QByteArray raw(reinterpret_cast<const char*>(table.data()), static_cast<qsizetype>(table.size()));
    // Two upper-case hex digits per byte, so a 256-byte table gives 512 characters.
    return QString::fromLatin1(raw.toHex().toUpper());
}

CodeTable CodeTableFromText(const QString& text) {
    // The text is cut or padded to 512 digits, so missing pairs read as 0. For example, "AB" gives
    // a first byte of 0xAB and zeros after it; a pair containing a non-hex character also gives 0.
    const QString digits = text.left(512).leftJustified(512, QLatin1Char('0'));
    CodeTable t{};
    for (size_t i = 0; i < t.size(); ++i) {
        const int hi = HexDigitValue(digits[static_cast<qsizetype>(2 * i)].unicode());
        const int lo = HexDigitValue(digits[static_cast<qsizetype>(2 * i + 1)].unicode());
        t[i] = hi < 0 || lo < 0 ? 0 : static_cast<uint8_t>(hi * 16 + lo);
    }
    return t;
}

CodeTable NewRandomCodeTable() {
    CodeTable t{};
    FillSecureRandom(t);
    return t;
}

bool IsAllZero(const CodeTable& table) {
    return std::all_of(table.begin(), table.end(), [](uint8_t b) { return b == 0; });
}

bool SameCodeTable(const CodeTable& a, const CodeTable& b) {
    return a == b;
}

} // namespace vesk
