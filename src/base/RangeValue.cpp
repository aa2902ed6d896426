/*
 * Parses and formats the text of the range edits and converts between a double and the int32 it is
 * stored as. Both parsers strip blanks with withoutSpaces first, then accept only a fixed grammar
 * and return nullopt for anything else. The formatters write text that the matching parser reads
 * back. scaledInt and unscaled move a value between its double form and an int32 scaled by
 * 10^decimals, and both use powerOfTen.
 */
#include "base/RangeValue.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vesk {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Returns -1 for any character that is not a hex digit; the hex parser rejects the whole text on
// that.
int hexDigit(QChar c) {
    if (isAsciiDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// 10^22 is the largest power of ten a double holds exactly, so the table covers 0..22. Negative
// exponents go to std::pow; for example, -1 gives 0.1.
double powerOfTen(int exponent) {
    // Exact for the decimals the edits use; std::pow for the rest.
    static constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (exponent >= 0 && exponent <= 22)
        return exact[exponent];
    return std::pow(10.0, exponent);
}

} // namespace

QString withoutSpaces(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != u' ')
            out += c;
    return out;
}

std::optional<int32_t> parseRangeInt(QStringView text, bool hex) {
    const QString t = withoutSpaces(text);
    if (t.isEmpty())
        return std::nullopt;
    // Digits accumulate in 64 bits and are checked after each one, so v is at most 0xFFFFFFFF * 16
    // + 15 before the check and cannot overflow. Leading zeros cost nothing: "000000FF" is 255.
    if (hex) {
        uint64_t v = 0;
        for (QChar c : t) {
            const int d = hexDigit(c);
            if (d < 0)
                return std::nullopt;
            v = v * 16 + static_cast<uint64_t>(d);
            if (v > 0xFFFFFFFFu)
                return std::nullopt;
        }
        // Wraps through uint32, so "FFFFFFFF" gives -1 and "80000000" gives INT32_MIN.
        return static_cast<int32_t>(static_cast<uint32_t>(v));
    }
    qsizetype i = 0;
    bool negative = false;
    // A sign is allowed only as the first character, and a lone "-" or "+" is rejected just below.
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!isAsciiDigit(t[i]))
            return std::nullopt;
        v = v * 10 + (t[i].unicode() - u'0');
        // The limit is 2^31 rather than INT32_MAX so that "-2147483648" gets through; "2147483648"
        // without a minus is then rejected by the int32 range check.
        if (v > int64_t{1} << 31)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

QString formatRangeInt(int32_t value, bool hex, int hexDigits) {
    if (!hex)
        return QString::number(value);
    // The uint32 cast writes a negative value as its two's complement: -1 gives "FFFFFFFF".
    // Padding only widens, so 0x1F with hexDigits 4 gives "001F", and a longer value is never cut.
    const QString digits = QString::number(static_cast<uint32_t>(value), 16).toUpper();
    return digits.rightJustified(std::max<qsizetype>(hexDigits, digits.size()), u'0');
}

std::optional<double> parseRangeFloat(QStringView text) {
    const QString t = withoutSpaces(text);
    // Only sign, digits, one "." and an exponent: from_chars alone would also take "inf", "nan"
    // and hexadecimal forms, and QString::toDouble follows no fixed separator rule.
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    // Digits on both sides of the "." count toward the mantissa, so ".5" and "5." pass but "."
    // alone, "-" alone and "1e" do not.
    qsizetype mantissaDigits = 0;
    while (i < t.size() && isAsciiDigit(t[i]))
        ++i, ++mantissaDigits;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && isAsciiDigit(t[i]))
            ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < t.size() && isAsciiDigit(t[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;

    // After validation the text is pure ASCII, so Latin-1 conversion loses nothing.
    QByteArray ascii = t.toLatin1();
    const char* first = ascii.constData();
    if (*first == '+')
        ++first; // from_chars takes no plus sign
    double v = 0;
    const auto [end, ec] = std::from_chars(first, ascii.constData() + ascii.size(), v);
    // from_chars reports too-large input such as "1e400" as out of range, and isfinite also
    // rejects any infinite result.
    if (ec != std::errc() || end != ascii.constData() + ascii.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString formatFixed(double value, int decimals) {
    QString text = QString::number(value, 'f', std::max(decimals, 0));
    // A value that rounds to zero is written without its sign.
    if (text.startsWith(u'-') && text.mid(1).count(u'0') + text.count(u'.') == text.size() - 1)
        text.remove(0, 1);
    return text;
}

int32_t scaledInt(double value, int decimals) {
    // nearbyint follows the current rounding mode, which by default rounds a half to the even
    // neighbour: 2.5 with 0 decimals gives 2.
    const double scaled = std::nearbyint(value * powerOfTen(decimals));
    // Written as a negated comparison so that NaN, which fails every comparison, also maps to
    // INT32_MIN.
    if (!(scaled >= std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (scaled > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(scaled);
}

double unscaled(int32_t value, int decimals) {
    // For example, 1234 with 2 decimals gives 12.34.
    return value / powerOfTen(decimals);
}

} // namespace vesk
