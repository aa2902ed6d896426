/*
 * Turns a code-table file into a CodeTableImport. importCodeTable opens the file and reads at most
 * its first 1024 bytes. decodeCodeTableFile then chooses between the 512-digit text form and the
 * raw bytes, and the message functions turn the result into the Czech texts shown to the user. The
 * text form is tried only when those bytes are the whole file; otherwise the first 256 bytes are
 * the table.
 */
#include "base/CodeTableImport.h"

#include "base/HexDigit.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vesk {

namespace {

// Enough for the text form with a line end, a byte-order mark or trailing blanks.
constexpr qint64 kHeadBytes = 1024;
// Two hexadecimal digits for each of the 256 table bytes.
constexpr qsizetype kTextDigits = 512;

bool isBlank(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

// The 512 digits of the text form, when the whole file is just that.
std::optional<CodeTable> tableFromText(const QByteArray& file) {
    QByteArrayView text(file);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    // Any other count, once the mark and the blanks around the text are gone, is not the text
    // form; digits split by inner blanks or line ends also fail here.
    if (text.size() != kTextDigits)
        return std::nullopt;
    CodeTable table{};
    for (size_t i = 0; i < table.size(); ++i) {
        const int hi = HexDigitValue(text[static_cast<qsizetype>(2 * i)]);
        const int lo = HexDigitValue(text[static_cast<qsizetype>(2 * i + 1)]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Digits pair up high nibble first: "A3" gives 10*16+3 = 163.
        table[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return table;
}

} // namespace

CodeTableImport decodeCodeTableFile(const QByteArray& head, qint64 fileSize) {
    CodeTableImport result;
    result.size = fileSize;
    // A file longer than head cannot be the text form, whatever head holds.
    if (fileSize == head.size()) {
        if (const std::optional<CodeTable> table = tableFromText(head)) {
            result.status = CodeTableImport::Status::Loaded;
            result.table = *table;
            result.fromText = true;
            return result;
        }
    }
    // When the file is not text, 256 raw bytes are needed; a 100-byte file gives TooShort with
    // size 100.
    if (static_cast<size_t>(head.size()) < result.table.size()) {
        result.status = CodeTableImport::Status::TooShort;
        return result;
    }
    std::memcpy(result.table.data(), head.constData(), result.table.size());
    result.status = CodeTableImport::Status::Loaded;
    // A 512-byte file that is not valid hex text is still Loaded from its first 256 bytes, with
    // this flag set.
    result.longerThanTable = fileSize > static_cast<qint64>(result.table.size());
    return result;
}

CodeTableImport importCodeTable(const QString& path) {
    CodeTableImport result;
    // Leaves the default NoFile status, so the caller keeps its table without a message.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = CodeTableImport::Status::Unreadable;
        result.errorString = file.errorString();
        return result;
    }
    // Never read more of an unexpected large file than the text form can take.
    const QByteArray head = file.read(kHeadBytes);
    if (file.error() != QFileDevice::NoError) {
        result.status = CodeTableImport::Status::Unreadable;
        result.errorString = file.errorString();
        return result;
    }
    // A size smaller than what was read would break the whole-file test in decodeCodeTableFile, so
    // the larger of the two is passed.
    return decodeCodeTableFile(head, std::max<qint64>(file.size(), head.size()));
}

QString codeTableImportMessage(const CodeTableImport& import, const QString& path) {
    switch (import.status) {
    case CodeTableImport::Status::TooShort:
        return QStringLiteral("Soubor „%1“ nemá 256 bajtů šifrovací tabulky (má jen %2). "
                              "Šifrovací tabulka zůstala beze změny, heslo bylo nastaveno.")
            .arg(path)
            .arg(import.size);
    case CodeTableImport::Status::Unreadable:
        return QStringLiteral("Šifrovací tabulku nelze přečíst ze souboru „%1“ (%2). "
                              "Šifrovací tabulka zůstala beze změny, heslo bylo nastaveno.")
            .arg(path, import.errorString);
    case CodeTableImport::Status::NoFile:
    case CodeTableImport::Status::Loaded:
        break;
    }
    return {};
}

QString codeTableImportNotice(const CodeTableImport& import, const QString& path) {
    if (import.status != CodeTableImport::Status::Loaded || !import.longerThanTable)
        return {};
    return QStringLiteral("Soubor „%1“ je delší než šifrovací tabulka (%2 bajtů); "
                          "použije se jeho prvních 256 bajtů.")
        .arg(path)
        .arg(import.size);
}

} // namespace vesk
