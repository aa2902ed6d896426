/*
 * Draws a framed bar filled by Progress's share of the span from MinValue to MaxValue, with the
 * percentage centred on it. The limits are widened to 64 bits before subtracting, and a max not
 * above min counts as an empty range, which gives 0. Each setter schedules a repaint with
 * update().
 */
#include "widgets/gui/TGauge.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TGauge::setProgress(int progress) {
    if (progress == progress_)
        return;
    progress_ = progress;
    update();
}

void TGauge::setMaxValue(int maximum) {
    max_ = maximum;
    update();
}

void TGauge::setMinValue(int minimum) {
    min_ = minimum;
    update();
}

void TGauge::setTextVisible(bool visible) {
    textVisible_ = visible;
    update();
}

void TGauge::setForeColor(const QColor& colour) {
    fore_ = colour;
    update();
}

void TGauge::setBackColor(const QColor& colour) {
    back_ = colour;
    update();
}

int64_t TGauge::span() const {
    return static_cast<int64_t>(max_) - min_;
}

int64_t TGauge::done() const {
    if (span() <= 0)
        return 0;
    // Progress below min gives 0 and above max gives the whole span. For example, with min 0, max
    // 100 and progress 150, done is 100.
    return std::clamp<int64_t>(static_cast<int64_t>(progress_) - min_, 0, span());
}

int TGauge::percentDone() const {
    return span() <= 0 ? 0 : static_cast<int>(done() * 100 / span());
}

int TGauge::filledWidth(int width) const {
    // Multiplies before dividing, in 64 bits, so fractions are not truncated early. For example,
    // done 1 of span 3 on a 300-pixel bar fills 100 pixels.
    return span() <= 0 ? 0 : static_cast<int>(done() * std::max(width, 0) / span());
}

QSize TGauge::sizeHint() const {
    return {200, fontMetrics().height() + 8};
}

QSize TGauge::minimumSizeHint() const {
    return {40, fontMetrics().height() + 4};
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The frame is one pixel smaller so the 1-pixel outline of drawRect stays inside the widget.
    // The inner rectangle lies within that outline.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inner, back_);
    const QRect filled(inner.left(), inner.top(), filledWidth(inner.width()), inner.height());
    painter.fillRect(filled, fore_);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    if (!textVisible_)
        return;
    // The text is drawn twice, clipped, so that it stays readable over both colours.
    const QString text = QStringLiteral("%1 %").arg(percentDone());
    const auto contrast = [](const QColor& c) {
        return c.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white);
    };
    painter.save();
    painter.setClipRect(filled);
    painter.setPen(contrast(fore_));
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.restore();
    // The second clip starts where the fill ends. Each half of the text is therefore drawn in the
    // colour that contrasts with what lies under it.
    painter.setClipRect(inner.adjusted(filled.width(), 0, 0, 0));
    painter.setPen(contrast(back_));
    painter.drawText(inner, Qt::AlignCenter, text);
}

} // namespace vesk
