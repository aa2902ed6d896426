/*
 * Encodes and decodes the value kinds of the unit-list file, and implements the two visitors that
 * write or read them in one INI section. Writer methods take the default argument but ignore it,
 * so a record's key-describing template can be called with either visitor. The default matters
 * only when reading, where it fills a missing key. Hex keys and the code table share parsePairs,
 * so both read short or damaged digit text the same way. Signed byte lists are read through
 * parseByteList, reusing the same storage as unsigned bytes.
 */
#include "unitlist/IniKeys.h"

#include "base/FieldParsers.h"
#include "base/IniFile.h"

#include <QStringList>

namespace vesk {

namespace {
// Returns -1 for anything that is not a hex digit; parsePairs turns that into a zero byte.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Byte i takes digits 2i and 2i+1. A digit past the end counts as 0, so "A" read into one byte
// gives 0xA0, while a pair with any non-hex digit gives 0. Digits beyond 2 × out.size() are never
// looked at.
void parsePairs(const QString& digits, std::span<uint8_t> out) {
    for (size_t i = 0; i < out.size(); ++i) {
        const qsizetype at = static_cast<qsizetype>(2 * i);
        const int hi = at < digits.size() ? hexDigit(digits[at]) : 0;
        const int lo = at + 1 < digits.size() ? hexDigit(digits[at + 1]) : 0;
        out[i] = hi < 0 || lo < 0 ? 0 : static_cast<uint8_t>(hi * 16 + lo);
    }
}
} // namespace

QString hexText(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size() * 2));
    for (uint8_t b : bytes) {
        // High nibble first, upper case: byte 0x1F gives "1F".
        out += QLatin1Char(kDigits[b >> 4]);
        out += QLatin1Char(kDigits[b & 15]);
    }
    return out;
}

void parseHexText(const QString& text, const QString& defaultText, std::span<uint8_t> out) {
    QString digits = text;
    // Only the part of the default beyond the text's length is appended: text "12" with default
    // "00FF" becomes "12FF".
    if (digits.size() < defaultText.size())
        digits += defaultText.mid(digits.size());
    parsePairs(digits, out); // missing digits count as "0"
}

QString byteListText(std::span<const int8_t> values) {
    QStringList parts;
    for (int8_t v : values)
        parts << QString::number(v);
    return parts.join(u',');
}

void readByteList(const QString& text, std::span<int8_t> out) {
    // Reinterprets the int8 storage as bytes so parseByteList fills the array in place.
    parseByteList(text, std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), out.size()),
                  ByteListRule::Stored);
}

QString codeTableText(const CodeTable& table) {
    return hexText(table);
}

CodeTable parseCodeTable(const QString& text) {
    CodeTable t{};
    parsePairs(text, t);
    return t;
}

void IniKeyWriter::reserve(qsizetype keys) {
    ini_.reserveKeys(section_, keys);
}

// The default is unnamed: the value is written even when it equals the default.
void IniKeyWriter::integer(const QString& key, int32_t value, int32_t) {
    ini_.writeInteger(section_, key, value);
}

void IniKeyWriter::text(const QString& key, const QString& value, const QString&) {
    ini_.writeString(section_, key, value);
}

void IniKeyWriter::hex(const QString& key, std::span<const uint8_t> bytes, const QString&) {
    ini_.writeString(section_, key, hexText(bytes));
}

void IniKeyWriter::list8(const QString& key, std::span<const int8_t> values) {
    ini_.writeString(section_, key, byteListText(values));
}

void IniKeyWriter::real(const QString& key, double value, double) {
    ini_.writeFloat(section_, key, value);
}

void IniKeyWriter::table(const QString& key, const CodeTable& value) {
    ini_.writeString(section_, key, codeTableText(value));
}

void IniKeyReader::integer(const QString& key, int32_t& value, int32_t def) {
    value = ini_.readInteger(section_, key, def);
}

void IniKeyReader::text(const QString& key, QString& value, const QString& def) {
    value = ini_.readString(section_, key, def);
}

void IniKeyReader::hex(const QString& key, std::span<uint8_t> bytes, const QString& defaultText) {
    // A missing key yields defaultText itself, which parseHexText then pads to the span's size.
    parseHexText(ini_.readString(section_, key, defaultText), defaultText, bytes);
}

void IniKeyReader::list8(const QString& key, std::span<int8_t> values) {
    readByteList(ini_.readString(section_, key, kByteListDefault), values);
}

void IniKeyReader::real(const QString& key, double& value, double def) {
    value = ini_.readFloat(section_, key, def);
}

void IniKeyReader::table(const QString& key, CodeTable& value) {
    // No default is passed here; a text shorter than 512 digits leaves the remaining bytes 0.
    value = parseCodeTable(ini_.readString(section_, key));
}

} // namespace vesk
