/*
 * Fixed-point edit on the range-coloured base. Parsing, formatting, scaling and the range check
 * are delegated to shared helpers, and each setter that moves a limit recolours the edit.
 */
#include "widgets/gui/TFloatRangeEdit.h"

namespace vesk {

TFloatRangeEdit::TFloatRangeEdit(QWidget* parent) : RangeColouredEdit(parent) {
    updateColour();
}

void TFloatRangeEdit::setDecimals(int decimals) {
    decimals_ = decimals;
    // Only a text that parses is rewritten. setText recolours through textChanged when the text
    // actually changes.
    if (const auto v = parsed())
        setValue(*v);
}

void TFloatRangeEdit::setMinRange(double minimum) {
    min_ = minimum;
    updateColour();
}

void TFloatRangeEdit::setMaxRange(double maximum) {
    max_ = maximum;
    updateColour();
}

void TFloatRangeEdit::setRange(double minimum, double maximum) {
    min_ = minimum;
    max_ = maximum;
    updateColour();
}

void TFloatRangeEdit::setValue(double value) {
    setText(formatFixed(value, decimals_));
}

std::optional<double> TFloatRangeEdit::parsed() const {
    return parseRangeFloat(text());
}

int32_t TFloatRangeEdit::intValue() const {
    return scaledInt(value(), decimals_);
}

void TFloatRangeEdit::setIntValue(int32_t value) {
    setValue(unscaled(value, decimals_));
}

RangeState TFloatRangeEdit::state() const {
    return rangeState(parsed(), min_, max_);
}

} // namespace vesk
