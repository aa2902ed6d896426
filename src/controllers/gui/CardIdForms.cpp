/*
 * Converts a hex identifier text to the grid's display forms and lists the forms offered in the
 * version 1 grid's menu.
 */
#include "controllers/gui/CardIdForms.h"

#include <optional>

namespace vesk {

namespace {

// Hex digits from..from+count-1 (1-based) as an unsigned number; nothing when any is missing.
std::optional<quint32> hexDigits(const QString& hexId, int from, int count) {
    // Example: from 7 with count 4 needs at least 10 characters; a shorter text would give mid
    // fewer than four digits.
    if (hexId.size() < from + count - 1)
        return std::nullopt;
    bool ok = false;
    const quint32 value = hexId.mid(from - 1, count).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QString ShowCardId(const QString& hexId, CardIdForm form) {
    switch (form) {
    case CardIdForm::Hardware:
        return hexId;
    case CardIdForm::TwoNumbers: {
        // Two-number form: digits 5-6 and 7-10 in decimal, so "0000AB1234" shows as "171,4660".
        const auto high = hexDigits(hexId, 5, 2);
        const auto low = hexDigits(hexId, 7, 4);
        if (!high || !low)
            return hexId;
        return QStringLiteral("%1,%2").arg(*high).arg(*low);
    }
    case CardIdForm::Decimal: {
        const auto value = hexDigits(hexId, 3, 8);
        if (!value)
            return hexId;
        // Zero-padded to ten digits: digits 3-10 of "00000000FF" give "0000000255".
        return QStringLiteral("%1").arg(*value, 10, 10, QChar(u'0'));
    }
    }
    return hexId;
}

const std::vector<CardIdFormItem>& V1CardIdFormItems() {
    static const std::vector<CardIdFormItem> items = {
        {CardIdForm::Hardware, "ZHardwaroveID", QStringLiteral("Hardwarové ID")},
        {CardIdForm::TwoNumbers, "ZDveCisla", QStringLiteral("Dvě čísla (3 byty)")},
        {CardIdForm::Decimal, "ZDesitkoveCislo", QStringLiteral("Desítkové číslo (4 byty)")},
    };
    return items;
}

} // namespace vesk
