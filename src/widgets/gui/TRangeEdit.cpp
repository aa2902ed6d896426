/*
 * Integer edit on the range-coloured base. parseRangeInt reads the text as decimal or hex, and
 * rangeState compares the result with min_ and max_.
 */
#include "widgets/gui/TRangeEdit.h"

namespace vesk {

TRangeEdit::TRangeEdit(QWidget* parent) : RangeColouredEdit(parent) {
    updateColour();
}

void TRangeEdit::setMinRange(int32_t minimum) {
    min_ = minimum;
    updateColour();
}

void TRangeEdit::setMaxRange(int32_t maximum) {
    max_ = maximum;
    updateColour();
}

void TRangeEdit::setRange(int32_t minimum, int32_t maximum) {
    min_ = minimum;
    max_ = maximum;
    updateColour();
}

void TRangeEdit::setValue(int32_t value) {
    setText(formatRangeInt(value, hex_, hexDigits_));
}

std::optional<int32_t> TRangeEdit::parsed() const {
    return parseRangeInt(text(), hex_);
}

void TRangeEdit::setHex(bool hex) {
    // The same text can parse differently in hex, so the colour is recomputed while the text stays
    // as it is.
    hex_ = hex;
    updateColour();
}

RangeState TRangeEdit::state() const {
    return rangeState(parsed(), min_, max_);
}

} // namespace vesk
