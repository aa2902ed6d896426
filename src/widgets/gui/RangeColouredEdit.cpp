/*
 * Colours the edit's background by the state a subclass reports. Every colour setter and every
 * text change go through updateColour, which asks stateColour for the current state's colour. The
 * base constructor does not colour the edit, since state() is pure virtual while it runs; both
 * subclasses here call updateColour themselves.
 */
#include "widgets/gui/RangeColouredEdit.h"

#include <QApplication>

namespace vesk {

RangeColouredEdit::RangeColouredEdit(QWidget* parent)
    : QLineEdit(parent), normalColor_(QApplication::palette(this).color(QPalette::Base)) {
    // Connected first, so that the colour is right for every other listener of textChanged too.
    connect(this, &QLineEdit::textChanged, this, [this] {
        updateColour();
        emit changed();
    });
}

void RangeColouredEdit::setRangeColor(const QColor& colour) {
    rangeColor_ = colour;
    updateColour();
}

void RangeColouredEdit::setNormalColor(const QColor& colour) {
    normalColor_ = colour;
    updateColour();
}

void RangeColouredEdit::setErrColor(const QColor& colour) {
    errColor_ = colour;
    updateColour();
}

QColor RangeColouredEdit::stateColour() const {
    switch (state()) {
    case RangeState::Invalid:
        return errColor_;
    case RangeState::OutOfRange:
        return rangeColor_;
    case RangeState::Normal:
        break;
    }
    return normalColor_;
}

void RangeColouredEdit::updateColour() {
    // A copy of the widget's own palette is changed, so only the Base role moves and any other
    // roles set on the edit stay.
    QPalette p = palette();
    p.setColor(QPalette::Base, stateColour());
    setPalette(p);
}

} // namespace vesk
