#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vesk {

// UTF-8 text from files that keeps whatever bytes are not UTF-8. A password is a string of bytes
// to the units, and a file written by an older tool or another editor may hold Latin-2 or
// Windows-1250 text: replacing such bytes with U+FFFD would change the password for good on the
// next save. Each byte of an invalid sequence becomes a lone low surrogate U+DC80..U+DCFF (which
// valid UTF-8 never yields), and encoding turns it back into that byte.
QString decodeUtf8KeepingBytes(QByteArrayView bytes);
void appendUtf8KeepingBytes(QByteArray& out, QStringView text);
QByteArray encodeUtf8KeepingBytes(QStringView text);
// True when decoding keeps no byte: the bytes are UTF-8 as the decoder takes it.
bool isUtf8WithoutKeptBytes(QByteArrayView bytes);
// True when the text holds bytes that were not UTF-8 in its file.
bool holdsUndecodedBytes(QStringView text);

} // namespace vesk
