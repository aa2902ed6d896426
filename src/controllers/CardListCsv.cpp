/*
 * Reads and writes the version 1 card list CSV. Lines are decoded with decodeUtf8KeepingBytes, cut
 * to one bracketed section and split at semicolons. ImportV1CardListCsv merges the card-section
 * lines into the caller's rows according to the dialog's mode. In the Add modes, a hash from the
 * upper-cased identifier to the row index finds duplicates. WriteV1CardListCsv produces the layout
 * that the import skips again: BOM, section header, title line, then one CR LF line per row.
 */
#include "controllers/CardListCsv.h"

#include "base/Utf8KeepingBytes.h"

#include <QSet>

namespace vesk {

namespace {

const QString kBom = QString(QChar(0xFEFF));
const QString kCardSection = QStringLiteral("[Seznam karet]");
const QString kTitle = QStringLiteral("Typ;ID;Jméno majitele");

QString withoutBlankRuns(const QString& id) {
    // simplified() trims both ends and turns each inner run of white space into one space, so " 0A
    // 1B " becomes "0A 1B".
    return id.simplified();
}

// A 20-character identifier is the text form of a 10-digit one with a filler before each digit.
QString everySecondChar(const QString& text, int from) {
    QString out;
    // Starting from 1 takes the odd positions: "x1x2" gives "12".
    for (qsizetype i = from; i < text.size(); i += 2)
        out += text.at(i);
    return out;
}

bool storableId(const QString& id) {
    // Two hex characters per byte and at most 15 bytes; an odd length would leave half a byte.
    if (id.isEmpty() || id.size() % 2 != 0 || id.size() > 30)
        return false;
    for (QChar c : id)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

QString typeOf(const QString& field) {
    return field.toUpper() == QStringLiteral("MASTER KARTA") ? QStringLiteral("Master karta") : field;
}

} // namespace

QStringList CsvSectionLines(const QByteArray& file, const QString& section) {
    QStringList out;
    bool inSection = false;
    const QString text = decodeUtf8KeepingBytes(file);
    QStringList lines = text.split(u'\n');
    // The text after the last line break is a line only when it holds something.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        line.remove(kBom);
        if (line.startsWith(u'[')) {
            // "[Zaznamy]" is known by its first nine characters.
            inSection = section == QStringLiteral("[Zaznamy]") ? line.left(9) == section : line == section;
            continue;
        }
        if (inSection)
            out << line;
    }
    return out;
}

QStringList CsvFields(const QString& line) {
    return line.split(u';');
}

QByteArray WriteV1CardListCsv(const std::vector<CardRow>& rows) {
    QString out = kBom + kCardSection + QStringLiteral("\r\n") + kTitle + QStringLiteral("\r\n");
    for (const CardRow& r : rows)
        out += r.type + u';' + r.id + u';' + r.name + QStringLiteral("\r\n");
    return encodeUtf8KeepingBytes(out);
}

CardImportMode CardImportModeOfFilter(int filterIndex) {
    switch (filterIndex) {
    case 2:
        return CardImportMode::AddKeep;
    case 3:
        return CardImportMode::AddOverwrite;
    case 4:
        return CardImportMode::Import2011;
    default:
        return CardImportMode::Load;
    }
}

CardImportResult ImportV1CardListCsv(const QByteArray& file, CardImportMode mode,
                                     std::vector<CardRow>& rows) {
    CardImportResult result;
    if (mode == CardImportMode::Load || mode == CardImportMode::Import2011)
        rows.clear();
    // The hash is consulted only in the two Add modes, where it covers both the rows already
    // present and the rows added earlier from the same file.
    QHash<QString, size_t> byId;
    for (size_t i = 0; i < rows.size(); ++i)
        byId.insert(withoutBlankRuns(rows[i].id).toUpper(), i);
    // The comparison is always against the current last row, which changes as rows are added, so a
    // line repeating the one just added is skipped; with no rows it is the title line.
    auto lastRowLine = [&] {
        if (rows.empty())
            return kTitle;
        const CardRow& r = rows.back();
        return r.type + u';' + r.id + u';' + r.name;
    };
    for (const QString& line : CsvSectionLines(file, kCardSection)) {
        const QStringList f = CsvFields(line);
        const QString first = f.value(0);
        bool skip = line == QStringLiteral(";;");
        switch (mode) {
        case CardImportMode::Load:
            // Load skips any line whose first field is Typ, whatever follows it.
            skip = skip || line == lastRowLine() || first == QStringLiteral("Typ");
            break;
        case CardImportMode::AddKeep:
        case CardImportMode::AddOverwrite:
            skip = skip || line == lastRowLine() || line == kTitle;
            break;
        case CardImportMode::Import2011:
            skip = skip || line == QStringLiteral("Typ;ID;Jméno");
            break;
        }
        if (skip) {
            ++result.skipped;
            continue;
        }
        QString id = f.value(1);
        // An Import2011 identifier is always de-interleaved, the other modes only at exactly 20
        // characters: "x0x1x2x3x4x5x6x7x8x9" becomes "0123456789".
        if (mode == CardImportMode::Import2011)
            id = everySecondChar(id, 1);
        else if (id.size() == 20)
            id = everySecondChar(id, 1);
        id = withoutBlankRuns(id);
        if (!storableId(id)) {
            ++result.refused;
            continue;
        }
        // Only the master card spelling of the type is normalized; the stored id keeps its case,
        // and only the lookup key is upper-cased.
        const CardRow row{typeOf(first), id, f.value(2)};
        const QString key = id.toUpper();
        if (mode == CardImportMode::AddKeep || mode == CardImportMode::AddOverwrite) {
            if (const auto it = byId.constFind(key); it != byId.constEnd()) {
                if (mode == CardImportMode::AddOverwrite) {
                    rows[*it] = row;
                    ++result.replaced;
                } else {
                    ++result.skipped;
                }
                continue;
            }
        }
        // The index stored is the new row's position, taken before push_back.
        byId.insert(key, rows.size());
        rows.push_back(row);
        ++result.added;
    }
    return result;
}

} // namespace vesk
