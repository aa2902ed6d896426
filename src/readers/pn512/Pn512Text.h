#pragma once

#include "readers/ReaderText.h"
#include "readers/pn512/CteckaPN512.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>

namespace vesk {

// The text forms of the PN512 settings that are bytes rather than numbers, in the window and in
// veskctl.

// A key or fixed part (up to 24 bytes) as the memo shows it. Text only when no byte lies in 1..31,
// the bytes up to the first zero are UTF-8 and every byte after that zero is zero too (otherwise a
// text would hide key bytes); else two-digit hexadecimal values separated by blanks, a line break
// after every eighth byte.
struct KeyMemoText {
    QString text;
    bool isHex = false;
};
KeyMemoText KeyBytesToMemo(std::span<const uint8_t> bytes);
// The bytes as blank-separated hexadecimal pairs (the memo's hex form).
QString KeyBytesToHex(std::span<const uint8_t> bytes);

enum class KeyMemoError { None, BadHex, TooLong };
// The memo's text into `out` (zero-filled first). Text mode takes at most out.size() bytes of the
// UTF-8 text; hex mode ignores blanks and line breaks and reads pairs (a last lone digit is no
// pair). Nothing past `out` is written.
KeyMemoError KeyBytesFromMemo(QStringView text, bool hex, std::span<uint8_t> out);
// "Chyba - " + label + " (hex)" / " (délka)".
QString KeyMemoErrorText(const QString& label, KeyMemoError error);
// The byte length of what the memo holds: the text's UTF-8 bytes, or the pairs in hex mode
// (nothing when not valid hexadecimal).
std::optional<int> KeyMemoLength(QStringView text, bool hex);

} // namespace vesk

namespace vesk {

// Up to out.size() comma-separated decimal numbers from min to max; an empty or missing field
// gives 0, further fields are ignored. False (out untouched) for an empty text or a field that is
// no such number.
bool ParseNumberList(QStringView text, int min, int max, std::span<int> out);

} // namespace vesk
