#pragma once

#include "cli/Session.h"
#include "unitlist/FieldTable.h"

#include <QStringList>

namespace vesk::cli {

// "show" and "set" of a unit type's settings, from its field table: KEY=VALUE lines in table order,
// values as the ".seznam" file keeps them (stored units: tenths of a second as a whole number).

// A secret field shows only whether it is set, so that a password never reaches a terminal or a
// log through "show".
template <class R> void PrintFields(Session& s, const FieldTable<R>& table, const R& record) {
    for (const auto& f : table.fields()) {
        const QString value = table.storedText(f, record);
        s.print(f.key + u'=' + (f.secret && !value.isEmpty() ? QStringLiteral("********") : value));
    }
}

// KEY=VALUE words onto the record, keys without regard to case; false after saying what is wrong
// (the record may then hold some of the words).
template <class R>
bool ApplyFieldWords(Session& s, const FieldTable<R>& table, const QStringList& words, R& record,
                     const QStringList& otherKeys = {}) {
    for (const QString& word : words) {
        const qsizetype eq = word.indexOf(u'=');
        const auto* field = eq > 0 ? table.find(QStringView(word).left(eq)) : nullptr;
        if (!field) {
            s.printError(QStringLiteral("Neznámá položka %1 (%2)")
                             .arg(word, (otherKeys + table.keys()).join(QStringLiteral(", "))));
            return false;
        }
        if (const std::optional<QString> refused =
                table.setStored(*field, QStringView(word).mid(eq + 1), record)) {
            s.printError(*refused);
            return false;
        }
    }
    return true;
}

} // namespace vesk::cli
