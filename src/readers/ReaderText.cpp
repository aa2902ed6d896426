#include "readers/ReaderText.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace vesk {

QString MessageToText(std::span<const uint8_t> message) {
    if (message.size() < 4)
        return {};
    const size_t n = std::min<size_t>(message[3], message.size());
    if (n <= 5)
        return {};
    QString out;
    for (size_t i = 0; i < n; ++i)
        out += QStringLiteral("%1").arg(message[i], 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

QString SignedListText(std::span<const int8_t> values) {
    QStringList parts;
    for (int8_t v : values)
        parts << QString::number(v);
    return parts.join(u',');
}

QString UnsignedListText(std::span<const uint8_t> values) {
    QStringList parts;
    for (uint8_t v : values)
        parts << QString::number(v);
    return parts.join(u',');
}

bool ParseNumberList(QStringView text, int min, int max, std::span<int> out) {
    if (text.trimmed().isEmpty())
        return false;
    std::vector<int> values(out.size(), 0);
    const auto fields = text.split(u',');
    for (qsizetype i = 0; i < fields.size() && i < static_cast<qsizetype>(values.size()); ++i) {
        const QStringView field = fields[i].trimmed();
        if (field.isEmpty())
            continue;
        bool ok = false;
        const int value = field.toInt(&ok);
        if (!ok || value < min || value > max)
            return false;
        values[static_cast<size_t>(i)] = value;
    }
    std::copy(values.begin(), values.end(), out.begin());
    return true;
}

} // namespace vesk
