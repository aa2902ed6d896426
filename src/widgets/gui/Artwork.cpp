/*
 * Paints the program's small pictures with QPainter on transparent pixmaps instead of loading
 * image files. The credentials picture is drawn in a fixed 96-unit grid and the logo in an 80-unit
 * grid, each scaled to the requested size, so the coordinates below hold for any size. The maker's
 * mark is laid out in multiples of its own height instead, with its text placed to the right of
 * the V shape.
 */
#include "widgets/gui/Artwork.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

const QColor brandBlue(0x1F, 0x5F, 0xA8);
const QColor brandLight(0xD8, 0xE6, 0xF5);

// Filled with transparency, so the corners around the rounded shapes show whatever lies behind the
// picture.
QPixmap canvas(QSize size) {
    QPixmap p(size);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

QPixmap credentialsPicture(int size) {
    QPixmap pixmap = canvas({size, size});
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Design coordinates use a 96×96 grid. For example, size 48 scales by 0.5, so the card drawn
    // from x 6 to 70 lands at 3 to 35.
    p.scale(size / 96.0, size / 96.0);

    // Card
    p.setPen(QPen(brandBlue, 2));
    p.setBrush(brandLight);
    p.drawRoundedRect(QRectF(6, 14, 64, 42), 6, 6);
    p.setBrush(brandBlue);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(6, 24, 64, 7));
    p.setBrush(QColor(0xE0, 0xB0, 0x30));
    p.drawRoundedRect(QRectF(14, 37, 13, 10), 2, 2);

    // Key
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
    p.setBrush(QColor(0xF2, 0xC1, 0x4E));
    p.drawEllipse(QPointF(58, 64), 13, 13);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(58, 64), 4.5, 4.5);
    QPainterPath shaft;
    shaft.moveTo(66, 73);
    shaft.lineTo(86, 93);
    shaft.lineTo(90, 89);
    shaft.lineTo(86, 85);
    shaft.lineTo(89, 82);
    shaft.lineTo(85, 78);
    shaft.lineTo(82, 81);
    shaft.lineTo(71, 69);
    shaft.closeSubpath();
    p.setBrush(QColor(0xF2, 0xC1, 0x4E));
    p.drawPath(shaft);
    return pixmap;
}

QPixmap programLogo(int size) {
    QPixmap pixmap = canvas({size, size});
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // An 80×80 grid, in which the rounded square keeps a margin of 2 units on each side.
    p.scale(size / 80.0, size / 80.0);

    p.setPen(Qt::NoPen);
    p.setBrush(brandBlue);
    p.drawRoundedRect(QRectF(2, 2, 76, 76), 14, 14);

    // Door
    p.setBrush(Qt::white);
    p.drawRect(QRectF(16, 14, 30, 52));
    p.setBrush(brandBlue.darker(130));
    p.drawEllipse(QPointF(40, 42), 2.5, 2.5);
    // Reader beside it, with its lamp
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.drawRoundedRect(QRectF(52, 28, 14, 24), 3, 3);
    p.setBrush(QColor(0x00, 0xE0, 0x00));
    p.drawEllipse(QPointF(59, 34), 3, 3);
    // Waves of a presented card
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arc angles in sixteenths of a degree, so these calls start at -60° and sweep
    // 120°, giving arcs centred on the right-hand side.
    p.drawArc(QRectF(54, 38, 10, 10), -60 * 16, 120 * 16);
    p.drawArc(QRectF(51, 35, 16, 16), -60 * 16, 120 * 16);
    return pixmap;
}

QPixmap makerMark(QSize size) {
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(brandBlue);
    QPainterPath v;
    v.moveTo(0, 0);
    // Points are multiples of the height. For h = 40 the shape reaches x = 48 (1.2·h), and the
    // text then starts at 1.35·h = 54.
    v.lineTo(h * 0.35, 0);
    v.lineTo(h * 0.6, h * 0.62);
    v.lineTo(h * 0.85, 0);
    v.lineTo(h * 1.2, 0);
    v.lineTo(h * 0.78, h);
    v.lineTo(h * 0.42, h);
    v.closeSubpath();
    p.drawPath(v);
    QFont font = p.font();
    font.setBold(true);
    // The text's pixel size is 42% of the mark's height, and the text is centred vertically beside
    // the V.
    font.setPixelSize(qRound(h * 0.42));
    p.setFont(font);
    p.setPen(brandBlue);
    p.drawText(QRectF(h * 1.35, 0, size.width() - h * 1.35, h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VESK"));
    return pixmap;
}

} // namespace vesk
