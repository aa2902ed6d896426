/*
 * Draws a shaded round lamp, one font height across, with an optional caption on the side
 * LabelPosition names. sizeHint and paintEvent share the same arithmetic: the lamp diameter, a
 * 4-pixel gap and a 1-pixel margin on each side. Changes that affect size go through relayout, so
 * layouts ask for the new hint; colour and Lit changes only repaint.
 */
#include "widgets/gui/TLEDLabel.h"

#include <QPainter>

namespace vesk {

namespace {
constexpr int gap = 4;
}

TLEDLabel::TLEDLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TLEDLabel::setLit(bool lit) {
    if (lit == lit_)
        return;
    lit_ = lit;
    update();
}

void TLEDLabel::setOnColor(const QColor& colour) {
    on_ = colour;
    update();
}

void TLEDLabel::setOffColor(const QColor& colour) {
    off_ = colour;
    update();
}

void TLEDLabel::setLabelPosition(LabelPosition position) {
    position_ = position;
    relayout();
}

void TLEDLabel::setTransparent(bool transparent) {
    transparent_ = transparent;
    // When the label is not transparent, the widget fills its own background; when it is, the
    // parent shows through.
    setAutoFillBackground(!transparent);
    update();
}

void TLEDLabel::setCaption(const QString& caption) {
    caption_ = caption;
    relayout();
}

void TLEDLabel::relayout() {
    updateGeometry();
    update();
}

int TLEDLabel::lampDiameter() const {
    return fontMetrics().height();
}

QSize TLEDLabel::sizeHint() const {
    const int d = lampDiameter();
    if (caption_.isEmpty())
        return {d + 2, d + 2};
    const QSize text = fontMetrics().size(Qt::TextSingleLine, caption_);
    if (position_ == Left || position_ == Right)
        return {d + gap + text.width() + 2, qMax(d, text.height()) + 2};
    return {qMax(d, text.width()) + 2, d + gap + text.height() + 2};
}

void TLEDLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int d = lampDiameter();
    const QRect area = rect().adjusted(1, 1, -1, -1);
    QRect lamp(0, 0, d, d);
    QRect text = area;
    const bool captioned = !caption_.isEmpty();
    switch (position_) {
    case Right:
        // Right means the caption stands right of the lamp, so the lamp takes the left edge,
        // vertically centred.
        lamp.moveTopLeft({area.left(), area.center().y() - d / 2});
        text.setLeft(lamp.right() + gap);
        break;
    case Left:
        // The +1 is there because QRect::right() is the last pixel inside, so the lamp ends
        // exactly on area.right().
        lamp.moveTopLeft({area.right() - d + 1, area.center().y() - d / 2});
        text.setRight(lamp.left() - gap);
        break;
    case Top:
        lamp.moveTopLeft({area.center().x() - d / 2, area.bottom() - d + 1});
        text.setBottom(lamp.top() - gap);
        break;
    case Bottom:
        lamp.moveTopLeft({area.center().x() - d / 2, area.top()});
        text.setTop(lamp.bottom() + gap);
        break;
    }
    // Without a caption, the lamp is centred in the whole area, whatever the position.
    if (!captioned)
        lamp.moveCenter(area.center());

    const QColor colour = lampColour();
    // The highlight sits up and left of centre by a fifth of the diameter and fades to the plain
    // colour.
    QRadialGradient shine(lamp.center() - QPoint(d / 5, d / 5), d * 0.7);
    shine.setColorAt(0, colour.lighter(160));
    shine.setColorAt(1, colour);
    painter.setBrush(shine);
    painter.setPen(QPen(colour.darker(200), 1));
    painter.drawEllipse(lamp);

    if (captioned) {
        painter.setPen(palette().color(QPalette::WindowText));
        const Qt::Alignment align = position_ == Right  ? Qt::AlignLeft | Qt::AlignVCenter
                                    : position_ == Left ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignHCenter | Qt::AlignVCenter;
        painter.drawText(text, align, caption_);
    }
}

} // namespace vesk
