/*
 * Parses the number syntax declared in NumberText.h. parseNumber trims the text, reads a sign and
 * a "$" or "0x" prefix, then adds the digits into a negative total so that INT64_MIN fits.
 * parseInt reuses it with int bounds.
 */
#include "base/NumberText.h"

namespace vesk {

namespace {

// A letter a-f or A-F counts only in base 16, because d < base rejects it in base 10. Any other
// character gives -1.
int digitValue(QChar c, int base) {
    int d = -1;
    if (c >= u'0' && c <= u'9')
        d = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        d = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        d = c.unicode() - u'A' + 10;
    return d < base ? d : -1;
}

} // namespace

std::optional<int64_t> parseNumber(QStringView text, int64_t min, int64_t max) {
    QStringView t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t = t.mid(1);
    } else if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        t = t.mid(2);
    }
    if (t.isEmpty())
        return std::nullopt;
    // Accumulated as a negative number: its range reaches INT64_MIN.
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (QChar c : t) {
        const int d = digitValue(c, base);
        // The step value * base - d stays at or above INT64_MIN exactly when value >= (lowest + d)
        // / base. Division truncating toward zero rounds this negative bound up, so the test is
        // exact.
        if (d < 0 || value < (lowest + d) / base)
            return std::nullopt;
        value = value * base - d;
    }
    if (!negative) {
        // "9223372036854775808" reaches INT64_MIN but has no positive counterpart, so it is
        // refused. With a leading "-" it is accepted.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<int> parseInt(QStringView text, int min, int max) {
    const std::optional<int64_t> v = parseNumber(text, min, max);
    if (!v)
        return std::nullopt;
    // Nothing is lost in the cast, since parseNumber has already held the value within the int
    // bounds min..max.
    return static_cast<int>(*v);
}

} // namespace vesk
