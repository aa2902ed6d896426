#pragma once

#include "base/RangeValue.h"

#include <QColor>
#include <QLineEdit>

namespace vesk {

// A line edit whose background tells the state of its number: error colour when the text is
// not a number, range colour when the number lies outside the allowed range, normal colour
// otherwise. The colour is set before changed() is emitted, so handlers see the final state.
class RangeColouredEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QColor RangeColor READ rangeColor WRITE setRangeColor)
    Q_PROPERTY(QColor NormalColor READ normalColor WRITE setNormalColor)
    Q_PROPERTY(QColor ErrColor READ errColor WRITE setErrColor)

public:
    explicit RangeColouredEdit(QWidget* parent = nullptr);

    QColor rangeColor() const { return rangeColor_; }
    void setRangeColor(const QColor& colour);
    QColor normalColor() const { return normalColor_; }
    void setNormalColor(const QColor& colour);
    QColor errColor() const { return errColor_; }
    void setErrColor(const QColor& colour);

    virtual RangeState state() const = 0;
    QColor stateColour() const;

signals:
    // The text changed (by the user or the program); the colour is already up to date.
    void changed();

protected:
    void updateColour();

private:
    QColor rangeColor_{0xFF, 0xFF, 0x88};
    QColor normalColor_;
    QColor errColor_{0xFF, 0xB9, 0xB9};
};

} // namespace vesk
