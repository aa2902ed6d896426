#pragma once

#include "unitlist/IniKeys.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vesk {

// A unit type's settings described once. Each field of a record names its unit-list key, the
// record member, the range of the stored number, the scale between the stored and the shown number,
// the text form a person types, and the window control that shows it. The ".seznam" keys, veskctl's
// show and set, the checks of the window and their messages all come from the table, so a setting
// cannot be described differently in two places.

// How a window shows a number and how it is typed there.
enum class NumberForm { Decimal, Hex };

// A check box that stands for one bit of a field (a flag byte shown as several boxes).
struct FieldBit {
    QString control;
    int32_t bit = 0;
};

// What a field is, apart from where the record keeps it.
struct FieldSpec {
    QString key;   // unit-list key; also the name veskctl shows and sets
    QString label; // what the window's messages call it
    int32_t min = 0;
    int32_t max = 0;  // range of the stored number
    int decimals = 0; // the stored number is the shown one × 10^decimals (tenths of a second: 1)
    // The shown number is the stored one × scale (a period kept in 10 ms units: 10); a typed value
    // is divided by it, the remainder dropped.
    int32_t scale = 1;
    NumberForm form = NumberForm::Decimal;
    int hexDigits = 2;          // shown digits of a hexadecimal number (at least)
    QString message;            // replaces the range message when set
    QString control;            // the window control (its objectName)
    std::vector<FieldBit> bits; // check boxes instead of one control
    // A combo box whose item i stands for the code itemCodes[i] (empty: for the number i); other
    // values are typed in the field's form.
    std::vector<int32_t> itemCodes;
    std::optional<int32_t> fileDefault; // what a missing key gives, when not the new record's value
    bool inFile = true;                 // false: the unit-list file has no key for it
    bool secret = false;                // a password: veskctl shows that it is set, not what it is
};

// A typed value in stored units, or the message that refuses it.
struct FieldInput {
    std::optional<int32_t> value;
    QString error;
};

// The shown text of a stored number: "45", "4.5" (one decimal) or "1F" (hexadecimal).
QString shownText(const FieldSpec& field, int32_t stored);
// A text typed in the window's form ("4.5", "1F"), within the range; the blanks that group digits
// are ignored. The error is the window's message: "Chyba - " + label + " (min-max)" with the bounds as
// shown, or the field's own message.
FieldInput parseShown(const FieldSpec& field, QStringView text);
QString shownRangeError(const FieldSpec& field);
// A stored number as veskctl and the files write it: the number syntax of base/NumberText.h, within
// the range in stored units; the error names the key: "Chyba - AutoOpen (0-255)".
FieldInput parseStored(const FieldSpec& field, QStringView text);

// One field of a record R: a stored int32 member, or a setting of its own shape (a relay pair in one
// byte, a digit code, bytes) with its own text, parse and file key functions.
template <class R> struct Field : FieldSpec {
    int32_t R::*member = nullptr;
    std::function<QString(const R&)> text;                        // custom: the text veskctl shows
    std::function<std::optional<QString>(QStringView, R&)> parse; // custom: stores or says why not
    std::function<void(IniKeyWriter&, const R&)> writeKey;        // custom: the unit-list key
    std::function<void(IniKeyReader&, R&)> readKey;

    bool isNumber() const { return member != nullptr; }
};

// The fields of a record in file order. Built with one call per field; the calls after it (range
// scale, form, control, message) refine the field just added:
//   FieldTable<R>()
//       .number("AutoOpen", &R::AutoOpen, 0, 255, "Automatické otevření").decimals(1).control("AutoOpenEdit")
//       .flags("Config1", &R::Config1, 0, 31, {{"AjeVstupCB", 1}, {"BjeVstupCB", 2}})
template <class R> class FieldTable {
public:
    using FieldType = Field<R>;

    // A stored number in min..max.
    FieldTable& number(const QString& key, int32_t R::*member, int32_t min, int32_t max,
                       const QString& label = {}) {
        FieldType f;
        f.key = key;
        f.member = member;
        f.min = min;
        f.max = max;
        f.label = label.isEmpty() ? key : label;
        fields_.push_back(std::move(f));
        return *this;
    }
    // A number whose bits the window shows as check boxes.
    FieldTable& flags(const QString& key, int32_t R::*member, int32_t min, int32_t max,
                      std::vector<FieldBit> bits) {
        number(key, member, min, max);
        fields_.back().bits = std::move(bits);
        return *this;
    }
    // A setting that is no single number: its text and parse, and its unit-list key (for instance
    // IniKeyWriter::hex for bytes shown as digits).
    FieldTable& custom(const QString& key, const QString& label, std::function<QString(const R&)> text,
                       std::function<std::optional<QString>(QStringView, R&)> parse,
                       std::function<void(IniKeyWriter&, const R&)> writeKey,
                       std::function<void(IniKeyReader&, R&)> readKey) {
        FieldType f;
        f.key = key;
        f.label = label;
        f.text = std::move(text);
        f.parse = std::move(parse);
        f.writeKey = std::move(writeKey);
        f.readKey = std::move(readKey);
        fields_.push_back(std::move(f));
        return *this;
    }

    FieldTable& decimals(int d) {
        return last([d](FieldType& f) { f.decimals = d; });
    }
    FieldTable& scale(int32_t factor) {
        return last([factor](FieldType& f) { f.scale = factor; });
    }
    FieldTable& hex(int digits) {
        return last([digits](FieldType& f) {
            f.form = NumberForm::Hex;
            f.hexDigits = digits;
        });
    }
    FieldTable& control(const QString& name) {
        return last([&](FieldType& f) { f.control = name; });
    }
    FieldTable& message(const QString& text) {
        return last([&](FieldType& f) { f.message = text; });
    }
    FieldTable& codes(std::vector<int32_t> itemCodes) {
        return last([&](FieldType& f) { f.itemCodes = std::move(itemCodes); });
    }
    FieldTable& fileDefault(int32_t value) {
        return last([value](FieldType& f) { f.fileDefault = value; });
    }
    FieldTable& notInFile() {
        return last([](FieldType& f) { f.inFile = false; });
    }
    FieldTable& secret() {
        return last([](FieldType& f) { f.secret = true; });
    }

    const std::vector<FieldType>& fields() const { return fields_; }
    // The field with this key, without regard to case; nullptr when none.
    const FieldType* find(QStringView key) const {
        for (const FieldType& f : fields_)
            if (key.compare(f.key, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    }
    QStringList keys() const {
        QStringList out;
        for (const FieldType& f : fields_)
            out << f.key;
        return out;
    }

    // The unit-list keys in table order; a number whose key is missing or not a number takes the
    // field's file default, else the default record's value.
    void writeKeys(IniKeyWriter& w, const R& r) const {
        for (const FieldType& f : fields_) {
            if (!f.inFile)
                continue;
            if (f.isNumber())
                w.integer(f.key, r.*f.member, fileDefaultOf(f));
            else
                f.writeKey(w, r);
        }
    }
    void readKeys(IniKeyReader& rd, R& r) const {
        for (const FieldType& f : fields_) {
            if (!f.inFile)
                continue;
            if (f.isNumber())
                rd.integer(f.key, r.*f.member, fileDefaultOf(f));
            else
                f.readKey(rd, r);
        }
    }

    // veskctl's text of a field: the stored number, as the file has it, or the custom text.
    QString storedText(const FieldType& f, const R& r) const {
        return f.isNumber() ? QString::number(r.*f.member) : f.text(r);
    }
    // veskctl's KEY=VALUE: the value in stored units (or the custom text) into the record; the
    // message when it is refused (nothing is stored then).
    std::optional<QString> setStored(const FieldType& f, QStringView text, R& r) const {
        if (!f.isNumber())
            return f.parse(text, r);
        const FieldInput in = parseStored(f, text);
        if (!in.value)
            return in.error;
        r.*f.member = *in.value;
        return std::nullopt;
    }

private:
    static const R& defaults() {
        static const R d{};
        return d;
    }
    static int32_t fileDefaultOf(const FieldType& f) { return f.fileDefault.value_or(defaults().*f.member); }
    template <class F> FieldTable& last(F change) {
        if (!fields_.empty())
            change(fields_.back());
        return *this;
    }

    std::vector<FieldType> fields_;
};

} // namespace vesk
