/*
 * Draws one of two pixmaps, chosen by the set flag, scaled to fit and centred, and emits clicked
 * on a left-button release inside the widget. setImages always requests a repaint; setBitSet
 * requests one only when the state changes.
 */
#include "controllers/gui/BitPaintBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace vesk {

BitPaintBox::BitPaintBox(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BitPaintBox::setImages(const QPixmap& clear, const QPixmap& set) {
    clear_ = clear;
    setImage_ = set;
    update();
}

void BitPaintBox::setBitSet(bool set) {
    if (set_ == set)
        return;
    set_ = set;
    update();
}

void BitPaintBox::paintEvent(QPaintEvent*) {
    const QPixmap& image = set_ ? setImage_ : clear_;
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize size = image.size().scaled(this->size(), Qt::KeepAspectRatio);
    // Centring example: a 40x40 image in a 60x40 box stays 40x40 and starts at x = (60 - 40) / 2 =
    // 10.
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawPixmap(target, image);
}

void BitPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace vesk
