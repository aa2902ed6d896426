/*
 * Renders every animation frame once at construction. After that, nextFrame only advances an index
 * and asks PaintBox to repaint, and the event filter answers that repaint by drawing the matching
 * pixmap.
 */
#include "link/gui/TBTWaitForm.h"

#include "ui_TBTWaitForm.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace vesk {

TBTWaitForm::TBTWaitForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::TBTWaitForm>()) {
    ui_->setupUi(this);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, QColor(0x10, 0x3C, 0x9C));
    setPalette(blue);
    // The frames are rendered at PaintBox's minimum size, and each one is drawn at its top-left
    // corner without scaling.
    frames_ = bluetoothSearchFrames(ui_->PaintBox->minimumSize());
    ui_->PaintBox->installEventFilter(this);
}

TBTWaitForm::~TBTWaitForm() = default;

void TBTWaitForm::placeOver(const QWidget* anchor) {
    // Sizes the window first, so the centring below uses its final width and height.
    adjustSize();
    QRect area;
    if (anchor && anchor->isVisible())
        area = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no visible anchor and no primary screen the rect stays invalid, and the window is not
    // moved.
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

void TBTWaitForm::nextFrame() {
    frame_ = (frame_ + 1) % kBluetoothSearchFrames;
    ui_->PaintBox->update();
}

bool TBTWaitForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->PaintBox && event->type() == QEvent::Paint) {
        QPainter p(ui_->PaintBox);
        p.drawPixmap(0, 0, frames_[static_cast<size_t>(frame_)]);
        // Returning true keeps PaintBox from running its own painting over the pixmap.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesk
