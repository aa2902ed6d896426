/*
 * Turns a version 1 unit's card list into the card-list CSV file and back, mapping type codes to
 * names on the way out and names to codes on the way in. Reading is all or nothing: rows go into a
 * temporary list, every type name is resolved, the list passes CheckV1Cards, and only then does it
 * replace the caller's cards.
 */
#include "controllers/ardel1/ArdelV1CardList.h"

#include "controllers/CardListCsv.h"
#include "controllers/ardel1/ArdelV1Cards.h"

namespace vesk {

QByteArray V1CardListFile(const std::vector<TKarta>& cards) {
    std::vector<CardRow> rows;
    rows.reserve(cards.size());
    for (const TKarta& card : cards)
        rows.push_back({V1CardTypeName(card.type), card.id, card.name});
    return WriteV1CardListCsv(rows);
}

QString ReadV1CardListFile(const QByteArray& file, std::vector<TKarta>& cards) {
    std::vector<CardRow> rows;
    // A single refused row rejects the whole file with the identifier message, before any type
    // name is looked at.
    if (ImportV1CardListCsv(file, CardImportMode::Load, rows).refused > 0)
        return QStringLiteral("Neplatné ID karty");
    std::vector<TKarta> read;
    read.reserve(rows.size());
    for (const CardRow& row : rows) {
        const std::optional<int> code = V1CardTypeCode(row.type);
        if (!code)
            return QStringLiteral("Neplatný typ karty");
        TKarta card;
        card.type = *code;
        card.id = row.id;
        // Long owner names are cut to the bytes a record holds, never refused, and the cut never
        // splits a character.
        card.name = QString::fromUtf8(Utf8Prefix(row.name, kV1CardNameBytes));
        read.push_back(std::move(card));
    }
    if (const auto problem = CheckV1Cards(read))
        return problem->message;
    // The caller's list changes only here, after every row and the final check passed.
    cards = std::move(read);
    return {};
}

} // namespace vesk
