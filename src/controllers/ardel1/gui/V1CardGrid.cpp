/*
 * Converts version 1 cards between the record's TKarta list, the card grid's rows and CSV rows. A
 * grid row keeps the type and owner name as cells and the identifier in its hardwareId, with the
 * ID cell left empty. TakeV1CardRows turns rows back into cards all-or-nothing, and
 * CountV1CardClasses tallies rows by type name.
 */
#include "controllers/ardel1/gui/V1CardGrid.h"

namespace vesk {

std::vector<CardGridColumn> V1CardColumns() {
    // Three columns: type, whose choices come from V1GridCardTypeNames; ID; and owner name.
    return {
        {QStringLiteral("Typ"), true, false, V1GridCardTypeNames()},
        {QStringLiteral("ID"), false, true, {}},
        {QStringLiteral("Jméno majitele"), true, false, {}},
    };
}

CardGridRow V1CardGridRow(const QString& type, const QString& id, const QString& name) {
    // The ID cell stays empty; the identifier is carried in hardwareId, which V1CsvRows and
    // TakeV1CardRows read.
    return {{type, QString(), name}, id};
}

CardGridRow V1CardGridRow(const TKarta& card) {
    return V1CardGridRow(V1CardTypeName(card.type), card.id, card.name);
}

std::vector<CardGridRow> V1CardGridRows(const std::vector<TKarta>& cards) {
    std::vector<CardGridRow> rows;
    rows.reserve(cards.size());
    for (const TKarta& card : cards)
        rows.push_back(V1CardGridRow(card));
    return rows;
}

std::optional<V1CardProblem> TakeV1CardRows(const std::vector<CardGridRow>& rows,
                                            std::vector<TKarta>& cards) {
    // Cards are built in a local vector, so `cards` is replaced only when every row has a known
    // type and CheckV1Cards finds no problem. The first unknown type returns its row index and the
    // type column.
    std::vector<TKarta> taken;
    taken.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::optional<int> code = V1CardTypeCode(rows[i].cells.value(kV1TypeColumn));
        if (!code)
            return V1CardProblem{i, kV1TypeColumn, QStringLiteral("Neplatný typ karty")};
        TKarta card;
        card.type = *code;
        card.id = rows[i].hardwareId;
        card.name = rows[i].cells.value(kV1NameColumn);
        taken.push_back(std::move(card));
    }
    if (auto problem = CheckV1Cards(taken))
        return problem;
    cards = std::move(taken);
    return std::nullopt;
}

std::vector<CardRow> V1CsvRows(const std::vector<CardGridRow>& rows) {
    std::vector<CardRow> out;
    out.reserve(rows.size());
    for (const CardGridRow& r : rows)
        out.push_back({r.cells.value(kV1TypeColumn), r.hardwareId, r.cells.value(kV1NameColumn)});
    return out;
}

std::vector<CardGridRow> V1GridRows(const std::vector<CardRow>& rows) {
    std::vector<CardGridRow> out;
    out.reserve(rows.size());
    for (const CardRow& r : rows)
        out.push_back(V1CardGridRow(r.type, r.id, r.name));
    return out;
}

QString V1StoredName(const QString& name) {
    // The name is cut to its first kV1CardNameBytes bytes of UTF-8 by Utf8Prefix.
    return QString::fromUtf8(Utf8Prefix(name, kV1CardNameBytes));
}

CardClassCounts CountV1CardClasses(const std::vector<CardGridRow>& rows) {
    CardClassCounts counts;
    for (const CardGridRow& r : rows) {
        const QString type = r.cells.value(kV1TypeColumn);
        // Counts by exact type name. A type matching none of the names still counts in total: rows
        // "Karta", "Master iButton" and "xyz" give user 1, master 1 and total 3.
        if (type == u"Karta" || type == u"iButton")
            ++counts.user;
        else if (type == u"Master karta" || type == u"Master iButton")
            ++counts.master;
        else if (type == u"Delete karta" || type == u"Delete iButton")
            ++counts.erase;
        else if (type == u"Read karta" || type == u"Read iButton")
            ++counts.read;
        else if (type == u"Access karta" || type == u"Access iButton")
            ++counts.access;
        ++counts.total;
    }
    return counts;
}

} // namespace vesk
