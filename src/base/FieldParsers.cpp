/*
 * Parses comma lists, hexadecimal bus messages and digit strings into caller-owned byte spans, and
 * builds the Czech error texts the forms show. parseByteList splits on commas and hands each
 * trimmed field to byteListField, whose rule decides whether a bad field fails the whole text or
 * becomes 0.
 */
#include "base/FieldParsers.h"

#include "base/IniFile.h"
#include "base/RangeValue.h"

#include <algorithm>

namespace vesk {

namespace {

int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

namespace {
// The byte a non-empty field gives under the rule; nullopt when the field fails the whole text.
std::optional<uint8_t> byteListField(QStringView field, ByteListRule rule) {
    // Stored: a field that is no integer, or lies outside -128..127, gives 0 but never fails; -1
    // is stored as 255 through int8_t.
    if (rule == ByteListRule::Stored) {
        int64_t v = 0;
        const bool ok = IniFile::parseInteger(field.toString(), v) && v >= -128 && v <= 127;
        return ok ? static_cast<uint8_t>(static_cast<int8_t>(v)) : uint8_t{0};
    }
    // Fields arrive trimmed, so a blank left here is inside the number, as in "1 2", and fails the
    // text.
    if (field.contains(u' '))
        return std::nullopt;
    const std::optional<int32_t> v = parseRangeInt(field, false);
    if (!v)
        return std::nullopt;
    // Only the low 8 bits are kept: 300 stores 44, -1 stores 255.
    return static_cast<uint8_t>(*v & 0xFF);
}
} // namespace

bool parseByteList(QStringView text, std::span<uint8_t> out, ByteListRule rule) {
    std::fill(out.begin(), out.end(), uint8_t{0});
    // An empty text fails only a typed field; the file rule accepts it as all zeros.
    if (text.isEmpty())
        return rule == ByteListRule::Stored;
    qsizetype start = 0;
    // Once the last field is taken, start passes the end and the loop stops; "3,,7" into four
    // bytes gives 3, 0, 7, 0.
    for (size_t i = 0; i < out.size() && start <= text.size(); ++i) {
        qsizetype comma = text.indexOf(u',', start);
        if (comma < 0)
            comma = text.size();
        const QStringView field = text.mid(start, comma - start).trimmed();
        start = comma + 1;
        // An empty field keeps its zero but still uses up its place.
        if (field.isEmpty())
            continue;
        const std::optional<uint8_t> byte = byteListField(field, rule);
        if (!byte)
            return false;
        out[i] = *byte;
    }
    return true;
}

HexMessageResult parseHexMessage(QStringView text, std::span<uint8_t> buffer) {
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    if (text.isEmpty())
        return HexMessageResult::Ok;
    // Blanks and line breaks only lay the pairs out (a message may be typed over several lines).
    QString t;
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            t += c;
    size_t pairs = 0;
    // Digits are taken two at a time; an odd count leaves a final single digit, whose value is
    // that digit alone ("A" gives 10).
    for (qsizetype i = 0; i < t.size(); i += 2, ++pairs) {
        int value = 0;
        for (qsizetype j = i; j < std::min(i + 2, t.size()); ++j) {
            const int d = hexValue(t[j]);
            if (d < 0)
                return HexMessageResult::BadHex;
            value = value * 16 + d;
        }
        // Pairs past the buffer still count, so an overlong message fails the length test below.
        if (pairs < buffer.size())
            buffer[pairs] = static_cast<uint8_t>(value);
    }
    // Six pairs with byte 3 equal to 06 are Ok; seven pairs with 06 give BadLength. A buffer
    // without a byte 3 gives length 0, which fails.
    const size_t length = buffer.size() > 3 ? buffer[3] : 0;
    if (length < 6 || length > buffer.size() || length != pairs)
        return HexMessageResult::BadLength;
    return HexMessageResult::Ok;
}

DigitStringResult parseDigitString(QStringView text, std::span<uint8_t> out) {
    if (static_cast<size_t>(text.size()) != out.size())
        return DigitStringResult::BadLength;
    DigitStringResult result = DigitStringResult::Ok;
    for (size_t i = 0; i < out.size(); ++i) {
        const QChar c = text[static_cast<qsizetype>(i)];
        if (c >= u'0' && c <= u'9') {
            out[i] = static_cast<uint8_t>(c.unicode() - u'0');
        } else {
            out[i] = 255;
            result = DigitStringResult::NotDigit;
        }
    }
    return result;
}

QString rangeErrorText(const QString& label, const QString& minimum, const QString& maximum) {
    return QStringLiteral("Chyba - ") + label + QStringLiteral(" (") + minimum + u'-' + maximum + u')';
}

QString signedByteListErrorText(const QString& label, int count) {
    return QStringLiteral("Chyba ") + label + QStringLiteral(" (max ") + QString::number(count) +
           QStringLiteral(" hodnot -127 až 127 oddělených čárkami)");
}

QString byteListErrorText(const QString& label, int count) {
    return QStringLiteral("Chyba ") + label + QStringLiteral(" (max ") + QString::number(count) +
           QStringLiteral(" hodnot 0 až 255 oddělených čárkami)");
}

QString hexMessageErrorText(const QString& label, HexMessageResult result) {
    return QStringLiteral("Chyba ") + label +
           (result == HexMessageResult::BadHex ? QStringLiteral(" (hex)") : QStringLiteral(" (délka)"));
}

QString digitStringErrorText(const QString& label, int length) {
    return label + QStringLiteral(" musí mít ") + QString::number(length) + QStringLiteral(" znaků");
}

} // namespace vesk
