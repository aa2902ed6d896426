#pragma once

#include "unitlist/FieldTable.h"

#include <cstdint>
#include <optional>

class QWidget;

namespace vesk {

class Interaction;

// A unit window's controls driven by its type's field table: each number field names its control
// (objectName), and the window takes its ranges, shows the record and takes it back through the
// table's checks. Range edits get the field's range, scale and form; a combo box shows items by
// index (or by their codes) and other values as typed text; a field with bits is a row of check
// boxes. Custom fields and fields without a control are left to the window.

// Sets the range edits' ranges, decimals and hexadecimal form from their fields.
void applyFieldRange(QWidget& form, const FieldSpec& field);
void showFieldValue(QWidget& form, const FieldSpec& field, int32_t stored);
// The field's value from its control; nothing after the field's message was shown and the control
// focused. A field whose control the form lacks gives `current`.
std::optional<int32_t> takeFieldValue(QWidget& form, const FieldSpec& field, Interaction& ui,
                                      int32_t current);

template <class R> void applyFieldRanges(QWidget& form, const FieldTable<R>& table) {
    for (const auto& f : table.fields())
        if (f.isNumber())
            applyFieldRange(form, f);
}

template <class R> void showFields(QWidget& form, const FieldTable<R>& table, const R& record) {
    for (const auto& f : table.fields())
        if (f.isNumber())
            showFieldValue(form, f, record.*f.member);
}

// Every number field in table order; stops at the first bad one (message, focus) and then leaves
// `record` as it was.
template <class R> bool takeFields(QWidget& form, const FieldTable<R>& table, Interaction& ui, R& record) {
    R taken = record;
    for (const auto& f : table.fields()) {
        if (!f.isNumber())
            continue;
        const std::optional<int32_t> v = takeFieldValue(form, f, ui, taken.*f.member);
        if (!v)
            return false;
        taken.*f.member = *v;
    }
    record = taken;
    return true;
}

} // namespace vesk
