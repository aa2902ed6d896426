#pragma once

#include "widgets/gui/RangeColouredEdit.h"

#include <cstdint>
#include <optional>

namespace vesk {

// Integer edit with a range (decimal, or hexadecimal with IsHex). Use in Designer forms as a
// promoted QLineEdit with the header "widgets/gui/TRangeEdit.h"; set MinRange, MaxRange, IsHex
// and HexDigits as dynamic properties. Value is computed from the text and never stored in a form.
class TRangeEdit : public RangeColouredEdit {
    Q_OBJECT
    Q_PROPERTY(int MinRange READ minRange WRITE setMinRange)
    Q_PROPERTY(int MaxRange READ maxRange WRITE setMaxRange)
    Q_PROPERTY(int Value READ value WRITE setValue DESIGNABLE false STORED false)
    Q_PROPERTY(bool IsHex READ isHex WRITE setHex)
    Q_PROPERTY(int HexDigits READ hexDigits WRITE setHexDigits)
    Q_PROPERTY(bool IsOK READ isOK STORED false)

public:
    explicit TRangeEdit(QWidget* parent = nullptr);

    int32_t minRange() const { return min_; }
    void setMinRange(int32_t minimum);
    int32_t maxRange() const { return max_; }
    void setMaxRange(int32_t maximum);
    void setRange(int32_t minimum, int32_t maximum);

    // The parsed number; 0 when the text is not a number (a number outside the range is still
    // returned as it stands).
    int32_t value() const { return parsed().value_or(0); }
    void setValue(int32_t value);
    std::optional<int32_t> parsed() const;

    bool isHex() const { return hex_; }
    void setHex(bool hex);
    int hexDigits() const { return hexDigits_; }
    void setHexDigits(int digits) { hexDigits_ = digits; }

    bool isOK() const { return state() == RangeState::Normal; }
    RangeState state() const override;

private:
    int32_t min_ = -2147483647;
    int32_t max_ = 2147483647;
    bool hex_ = false;
    int hexDigits_ = 2;
};

} // namespace vesk
