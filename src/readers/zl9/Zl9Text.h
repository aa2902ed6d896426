#pragma once

#include "readers/zl9/ZL9.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vesk {

// The ZL9's settings that are no plain number: relay pairs, the keypad code, and the item lists of
// its combo boxes and check groups.

// A relay pair byte holds relay B's choice in the high four bits and relay A's in the low four.
int32_t Zl9RelayA(int32_t pair);
int32_t Zl9RelayB(int32_t pair);
// The byte of two choices; nothing when a choice does not fit its four bits (it would change the
// other relay's choice).
std::optional<int32_t> Zl9RelayPair(int32_t a, int32_t b);
// "Chyba - " + label + " (0-15)": a choice outside a relay's four bits.
QString Zl9RelayErrorText(const QString& label);

// The keypad code as six characters: a digit for bytes 0..9, "-" for any other byte.
QString Zl9CodeText(const Zl9Code& code);

const QStringList& Zl9RelayItems();       // "Nic nedělat" ... "Podle vstupu B"
const QStringList& Zl9ActionItems();      // "Nic" ... "Relé A a B vypnout"
const QStringList& Zl9TimerOptionItems(); // bit i = item i
const QStringList& Zl9CipherItems();      // "Žádné", "Jednoduché LVF", "Dvojité LVF"

} // namespace vesk
