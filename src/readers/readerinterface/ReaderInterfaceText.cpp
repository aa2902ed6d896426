/*
 * Converts the interface's 32-entry byte order between comma-separated text and the table. Parsing
 * fills positions by field index into a zeroed table and refuses the whole text at the first bad
 * field, while printing always writes all 32 values.
 */
#include "readers/readerinterface/ReaderInterfaceText.h"

#include <QStringList>

namespace vesk {

std::optional<OrderingTable> OrderingFromText(QStringView text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    OrderingTable out{};
    const auto fields = text.split(u',');
    for (qsizetype i = 0; i < fields.size() && i < static_cast<qsizetype>(out.size()); ++i) {
        const QStringView field = fields[i].trimmed();
        if (field.isEmpty())
            continue;
        bool ok = false;
        const int value = field.toInt(&ok);
        // A field such as "200" or "x" refuses everything, including the fields already stored
        // into out.
        if (!ok || value < -128 || value > 127)
            return std::nullopt;
        out[static_cast<size_t>(i)] = static_cast<int8_t>(value);
    }
    return out;
}

QString OrderingToText(const OrderingTable& ordering) {
    QStringList parts;
    for (int8_t v : ordering)
        parts << QString::number(v);
    return parts.join(u',');
}

QString OrderingErrorText() {
    return QStringLiteral("Chybně zadané uspořádání (max 32 hodnot -127 až 127 oddělených čárkami)");
}

} // namespace vesk
