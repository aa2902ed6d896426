/*
 * Turns ZL9 values to and from window text. Relay pairs pack two four-bit choices into one byte,
 * the keypad code is shown as digits, and static string lists fill the window's combo boxes and
 * check groups, where an item's position is its stored value.
 */
#include "readers/zl9/Zl9Text.h"

#include "base/FieldParsers.h"
#include "readers/ReaderItems.h"

namespace vesk {

namespace {
constexpr int32_t kRelayChoiceMax = 15;
}

int32_t Zl9RelayA(int32_t pair) {
    return pair & 0x0F;
}

int32_t Zl9RelayB(int32_t pair) {
    return (pair >> 4) & 0x0F;
}

// For example, a = 3 and b = 5 give (5 << 4) | 3 = 0x53 = 83. A choice of 16 or more, or a
// negative one, gives nothing.
std::optional<int32_t> Zl9RelayPair(int32_t a, int32_t b) {
    if (a < 0 || a > kRelayChoiceMax || b < 0 || b > kRelayChoiceMax)
        return std::nullopt;
    return (b << 4) | a;
}

QString Zl9RelayErrorText(const QString& label) {
    return rangeErrorText(label, QStringLiteral("0"), QString::number(kRelayChoiceMax));
}

QString Zl9CodeText(const Zl9Code& code) {
    QString out;
    // Bytes 0..9 become '0'..'9'; anything else, such as the 0xFF "no digit" byte, becomes '-'.
    for (uint8_t digit : code)
        out += digit <= 9 ? QChar(u'0' + digit) : QChar(u'-');
    return out;
}

// Each list is built once, on the first call, and the same list is returned after that.
const QStringList& Zl9RelayItems() {
    static const QStringList items = ItemTexts(
        {"Nic nedělat", "Časované sepnutí", "Vypnutí", "Sepnutí", "Změna", "Časované, podle vstupu A",
         "Časované, podle vstupu B", "Podle vstupu A", "Podle vstupu B"});
    return items;
}

const QStringList& Zl9ActionItems() {
    static const QStringList items =
        ItemTexts({"Nic", "Relé A zapnout", "Relé A vypnout", "Relé A puls", "Relé B zapnout",
                   "Relé B vypnout", "Relé B puls", "Zpráva Byte", "Zpráva 1", "Zpráva 2", "Siréna",
                   "Havárie", "Zrušit sirénu/havárii", "Výstraha", "Šifrované otevření", "Šifrovaná havárie",
                   "Šifrovaný konec havárie", "Relé A a B zapnout", "Relé A a B vypnout"});
    return items;
}

const QStringList& Zl9TimerOptionItems() {
    static const QStringList items =
        ItemTexts({"Restart 1", "Zrušit 0", "Restart akcí", "Okamžitá akce 1", "Okamžitá akce 0"});
    return items;
}

const QStringList& Zl9CipherItems() {
    static const QStringList items = ItemTexts({"Žádné", "Jednoduché LVF", "Dvojité LVF"});
    return items;
}

} // namespace vesk
