#include "readers/ReaderItems.h"

#include <array>

namespace vesk {

namespace {
constexpr std::array kMessageTypes{
    CodedItem{"Karta", 136},
    CodedItem{"Globální karta", 150},
    CodedItem{"Data pro potvrzení", 153},
};
} // namespace

QStringList ItemTexts(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

const QStringList& LockAccessItems() {
    static const QStringList items = ItemTexts({"Úplný", "Šifrování LVF"});
    return items;
}

std::span<const CodedItem> MessageTypeItems() {
    return kMessageTypes;
}

QStringList ItemTexts(std::span<const CodedItem> items) {
    QStringList out;
    for (const CodedItem& item : items)
        out << QString::fromUtf8(item.text);
    return out;
}

std::vector<int32_t> ItemCodes(std::span<const CodedItem> items) {
    std::vector<int32_t> codes;
    for (const CodedItem& item : items)
        codes.push_back(item.code);
    return codes;
}

std::optional<int> ItemOfCode(std::span<const CodedItem> items, int32_t code) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].code == code)
            return static_cast<int>(i);
    return std::nullopt;
}

} // namespace vesk
