#pragma once

#include "widgets/gui/RangeColouredEdit.h"

#include <cstdint>
#include <optional>

namespace vesk {

// Fixed-point edit with a range; "." is the decimal separator in every locale. IntValue is the
// number scaled by 10^Decimals (tenths of a second typed as seconds, for instance). Use in
// Designer forms as a promoted QLineEdit with the header "widgets/gui/TFloatRangeEdit.h".
class TFloatRangeEdit : public RangeColouredEdit {
    Q_OBJECT
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double MinRange READ minRange WRITE setMinRange)
    Q_PROPERTY(double MaxRange READ maxRange WRITE setMaxRange)
    Q_PROPERTY(double Value READ value WRITE setValue DESIGNABLE false STORED false)
    Q_PROPERTY(int IntValue READ intValue WRITE setIntValue DESIGNABLE false STORED false)
    Q_PROPERTY(bool IsOK READ isOK STORED false)

public:
    explicit TFloatRangeEdit(QWidget* parent = nullptr);

    int decimals() const { return decimals_; }
    // A text that holds a number is rewritten with the new number of decimals.
    void setDecimals(int decimals);
    double minRange() const { return min_; }
    void setMinRange(double minimum);
    double maxRange() const { return max_; }
    void setMaxRange(double maximum);
    void setRange(double minimum, double maximum);

    // 0 when the text is not a number.
    double value() const { return parsed().value_or(0.0); }
    void setValue(double value);
    std::optional<double> parsed() const;
    // value × 10^Decimals, a half to the even neighbour (0.25 with one decimal gives 2).
    int32_t intValue() const;
    void setIntValue(int32_t value);

    bool isOK() const { return state() == RangeState::Normal; }
    RangeState state() const override;

private:
    int decimals_ = 1;
    double min_ = -1000;
    double max_ = 1000;
};

} // namespace vesk
