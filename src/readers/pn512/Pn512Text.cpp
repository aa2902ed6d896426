/*
 * Converts PN512 key bytes to and from the text shown in a key memo, and parses comma-separated
 * number lists. KeyBytesToMemo chooses UTF-8 text or hex for display. KeyBytesFromMemo turns
 * either form back into a zero-filled fixed buffer. KeyMemoLength measures a memo the same way, so
 * a window can flag malformed or overlong input before it is taken. All hex reading goes through
 * hexPairs.
 */
#include "readers/pn512/Pn512Text.h"

#include "base/HexDigit.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace vesk {

namespace {
// Only these four characters count as layout between hex digits. Any other character, including
// other Unicode spaces, reaches HexDigitValue and makes the text bad hex.
bool isLayout(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The hex pairs of the memo, or nothing when a digit is bad or the last one is alone.
std::optional<QByteArray> hexPairs(QStringView text) {
    QString digits;
    for (QChar c : text)
        if (!isLayout(c))
            digits += c;
    // Pairing happens after layout is removed, so "A B" forms one byte. An odd digit count such as
    // "ABC" fails here before any digit is checked.
    if (digits.size() % 2 != 0)
        return std::nullopt;
    QByteArray out;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int hi = HexDigitValue(digits[i].unicode());
        const int lo = HexDigitValue(digits[i + 1].unicode());
        // A negative value marks a character that is not a hex digit. One such character anywhere
        // rejects the whole text.
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // The first digit of each pair is the high one, so digits 1 and 10 give 1*16+10 = 26.
        out.append(static_cast<char>(hi * 16 + lo));
    }
    return out;
}
} // namespace

// A blank goes before every byte but the first, and every eighth byte starts a new line instead.
// Three bytes 0x01 0xAB 0x00 give "01 AB 00"; nine bytes put the ninth on a second line. Empty
// input gives an empty string.
QString KeyBytesToHex(std::span<const uint8_t> bytes) {
    QString out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += i % 8 == 0 ? QStringLiteral("\n") : QStringLiteral(" ");
        out += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

KeyMemoText KeyBytesToMemo(std::span<const uint8_t> bytes) {
    // zero is the first zero byte, or end() when there is none, so a key without any zero byte can
    // still show as text.
    const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    const bool control = std::any_of(bytes.begin(), zero, [](uint8_t b) { return b < 32; });
    // A nonzero byte after the first zero would be lost in text form, so it forces hex. For
    // example, 41 00 42 shows as "41 00 42".
    const bool tailClear = std::all_of(zero, bytes.end(), [](uint8_t b) { return b == 0; });
    if (!control && tailClear) {
        const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), zero - bytes.begin());
        QStringDecoder decode(QStringDecoder::Utf8);
        const QString text = decode(raw);
        // Only a text that gives back the very bytes (no byte order mark dropped) stands for them.
        if (!decode.hasError() && text.toUtf8() == raw)
            return {text, false};
    }
    return {KeyBytesToHex(bytes), true};
}

KeyMemoError KeyBytesFromMemo(QStringView text, bool hex, std::span<uint8_t> out) {
    // Zero-filling first means a shorter memo leaves the remaining key bytes zero. Every error
    // return also leaves out all zero.
    std::fill(out.begin(), out.end(), uint8_t{0});
    QByteArray bytes;
    if (hex) {
        const std::optional<QByteArray> pairs = hexPairs(text);
        if (!pairs)
            return KeyMemoError::BadHex;
        // Overlong hex is refused rather than cut. Text mode below cuts instead.
        if (static_cast<size_t>(pairs->size()) > out.size())
            return KeyMemoError::TooLong;
        bytes = *pairs;
    } else {
        // Text longer than out is silently cut to out.size() bytes, and this gives no error.
        // KeyMemoLength is how callers see the full length.
        bytes = text.toUtf8().left(static_cast<qsizetype>(out.size()));
    }
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return KeyMemoError::None;
}

QString KeyMemoErrorText(const QString& label, KeyMemoError error) {
    return QStringLiteral("Chyba - ") + label +
           (error == KeyMemoError::BadHex ? QStringLiteral(" (hex)") : QStringLiteral(" (délka)"));
}

// Counts the same bytes KeyBytesFromMemo would take, but before any cut, so the result can be
// compared against the buffer size.
std::optional<int> KeyMemoLength(QStringView text, bool hex) {
    if (!hex)
        return static_cast<int>(text.toUtf8().size());
    const std::optional<QByteArray> pairs = hexPairs(text);
    if (!pairs)
        return std::nullopt;
    return static_cast<int>(pairs->size());
}

} // namespace vesk

namespace vesk {

// Values go into a scratch vector first, so out keeps its old contents whenever a field fails. For
// example, "5,,7" with three slots and range 0..10 gives 5, 0, 7, while "5,x" returns false.
bool ParseNumberList(QStringView text, int min, int max, std::span<int> out) {
    // Text that is only whitespace is refused instead of giving all zeros.
    if (text.trimmed().isEmpty())
        return false;
    std::vector<int> values(out.size(), 0);
    const auto fields = text.split(u',');
    // Fields beyond out.size() are never parsed, so bad text in them does not fail the list.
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
