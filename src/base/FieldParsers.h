#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <span>

namespace vesk {

// Parsers of the short byte fields that the unit windows type in: comma lists, bus messages in
// hexadecimal and digit strings. The text is the user's; nothing is written past `out`.

// Comma-separated integers into out.size() bytes. Field i lies between the (i-1)-th and the i-th
// comma; an empty or missing field gives 0 and fields beyond out.size() are ignored. What else a
// field may be depends on where the text comes from:
enum class ByteListRule {
    // Typed into a window: an empty text fails, and so does a field that is not a decimal integer
    // (blanks around it allowed); the low 8 bits of each value are stored. The ranges the messages
    // state are not enforced.
    Typed,
    // Read from a file (signed bytes): never fails; a field that is not an integer from -128 to 127
    // (decimal, or hexadecimal with "0x" or "$") gives 0 and the next fields are still read.
    Stored,
};
bool parseByteList(QStringView text, std::span<uint8_t> out, ByteListRule rule = ByteListRule::Typed);

enum class HexMessageResult { Ok, BadHex, BadLength };

// A bus message typed as hexadecimal pairs. The buffer is zeroed first; an empty text is Ok and
// leaves the zeros. Blanks and line breaks are ignored; a last single digit is a pair of its own; pairs
// beyond the buffer are counted but not stored. Byte 3 of the message is its length, which must be at least
// 6, fit the buffer and equal the number of pairs.
HexMessageResult parseHexMessage(QStringView text, std::span<uint8_t> buffer);

enum class DigitStringResult { Ok = 0, BadLength = 1, NotDigit = 2 };

// Exactly out.size() characters, each stored as its digit value; any character that is not a
// digit 0-9 is stored as 255 and gives NotDigit (all characters are still stored). A text of
// another length stores nothing.
DigitStringResult parseDigitString(QStringView text, std::span<uint8_t> out);

// Messages of the form routines.
QString rangeErrorText(const QString& label, const QString& minimum, const QString& maximum);
QString signedByteListErrorText(const QString& label, int count);
QString byteListErrorText(const QString& label, int count);
QString hexMessageErrorText(const QString& label, HexMessageResult result);
QString digitStringErrorText(const QString& label, int length);

} // namespace vesk
