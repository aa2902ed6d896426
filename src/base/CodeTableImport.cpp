#include "base/CodeTableImport.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace vesk {

CodeTableImport importCodeTable(const QString& path) {
    CodeTableImport result;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = CodeTableImport::Status::Unreadable;
        result.errorString = file.errorString();
        return result;
    }
    // Only the first 256 bytes matter; never read more of an unexpected large file.
    const QByteArray bytes = file.read(static_cast<qint64>(result.table.size()));
    if (bytes.size() < 0 || file.error() != QFileDevice::NoError) {
        result.status = CodeTableImport::Status::Unreadable;
        result.errorString = file.errorString();
        return result;
    }
    if (static_cast<size_t>(bytes.size()) < result.table.size()) {
        result.status = CodeTableImport::Status::TooShort;
        result.size = bytes.size();
        return result;
    }
    std::memcpy(result.table.data(), bytes.constData(), result.table.size());
    result.status = CodeTableImport::Status::Loaded;
    return result;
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

} // namespace vesk
