/*
 * Draws the frames of the Bluetooth search animation: a blue background, an aerial badge in the
 * middle, three fading arcs on each side and the search caption with one to three dots.
 * bluetoothSearchFrames fixes the layout from the pixmap size and gives each frame an evenly
 * spaced phase; paintWaves and paintMark draw onto one shared painter, the waves first so that the
 * badge covers their inner ends.
 */
#include "link/gui/BluetoothSearchArtwork.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vesk {

namespace {

const QColor kBackground(0x10, 0x3C, 0x9C);
const QColor kMark(0xFF, 0xFF, 0xFF);
const QColor kWave(0x9C, 0xD2, 0xFF);

// An aerial on a round badge, in a box of the given height centred at c.
void paintMark(QPainter& p, QPointF c, qreal h) {
    // The badge is 1.8w = 0.756h wide, and its corner radius equals half that width, so the short
    // ends are fully round.
    const qreal w = h * 0.42;
    QPainterPath badge;
    badge.addRoundedRect(QRectF(c.x() - w * 0.9, c.y() - h / 2, w * 1.8, h), w * 0.9, w * 0.9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x6B, 0xE0));
    p.drawPath(badge);

    const qreal top = c.y() - h * 0.22;
    const qreal bottom = c.y() + h * 0.32;
    p.setPen(QPen(kMark, h * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(c.x(), top), QPointF(c.x(), bottom));
    // Two legs run from the bottom corners up to a point 0.05h below the centre, with a round knob
    // on top of the mast.
    p.drawLine(QPointF(c.x() - w * 0.4, bottom), QPointF(c.x(), c.y() + h * 0.05));
    p.drawLine(QPointF(c.x() + w * 0.4, bottom), QPointF(c.x(), c.y() + h * 0.05));
    p.setPen(Qt::NoPen);
    p.setBrush(kMark);
    p.drawEllipse(QPointF(c.x(), top), h * 0.08, h * 0.08);
}

// Three arcs on one side; `phase` (0..1) moves them outwards and fades the outermost.
void paintWaves(QPainter& p, QPointF c, qreal baseRadius, qreal phase, bool rightSide) {
    for (int k = 0; k < 3; ++k) {
        // The three arcs are a third of a cycle apart, and their radii grow from baseRadius to 2.2
        // times baseRadius while their alpha falls from 1 to 0. With phase 0.5 the arcs sit at t =
        // 0.5, 0.833 and 0.167.
        const qreal t = std::fmod(phase + k / 3.0, 1.0);
        const qreal r = baseRadius + t * baseRadius * 1.2; // the outermost arc stays inside the box
        QColor colour = kWave;
        colour.setAlphaF(1.0 - t);
        p.setPen(QPen(colour, 4.0, Qt::SolidLine, Qt::RoundCap));
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        // Qt angles are in 1/16 degree: the right arc spans -40..40 degrees and the left one
        // 140..220, each 80 degrees wide and facing away from the badge.
        const int start = rightSide ? -40 * 16 : 140 * 16;
        p.drawArc(box, start, 80 * 16);
    }
}

} // namespace

std::array<QPixmap, kBluetoothSearchFrames> bluetoothSearchFrames(QSize size) {
    std::array<QPixmap, kBluetoothSearchFrames> frames;
    // The bottom 22 percent of the height holds the caption, and the graphics are centred in the
    // rest. For a height of 200, textHeight is 44, the centre lies at y 78, the mark is about 96.7
    // high and the arcs start at a radius of about 53.2.
    const qreal textHeight = size.height() * 0.22;
    const QPointF centre(size.width() / 2.0, (size.height() - textHeight) / 2.0);
    const qreal markHeight = (size.height() - textHeight) * 0.62;
    for (int i = 0; i < kBluetoothSearchFrames; ++i) {
        QPixmap frame(size);
        frame.fill(kBackground);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        // The phase i/N never reaches 1, so the step from the last frame back to frame 0 moves the
        // waves exactly as far as every other step.
        const qreal phase = static_cast<qreal>(i) / kBluetoothSearchFrames;
        paintWaves(p, centre, markHeight * 0.55, phase, true);
        paintWaves(p, centre, markHeight * 0.55, phase, false);
        paintMark(p, centre, markHeight);

        QFont font = p.font();
        font.setPixelSize(static_cast<int>(textHeight * 0.6));
        font.setBold(true);
        p.setFont(font);
        p.setPen(kMark);
        const QString dots = QString(i % 3 + 1, QLatin1Char('.'));
        p.drawText(QRectF(0, size.height() - textHeight, size.width(), textHeight), Qt::AlignCenter,
                   QStringLiteral("Vyhledávám bluetooth") + dots);
        frames[static_cast<size_t>(i)] = frame;
    }
    return frames;
}

} // namespace vesk
