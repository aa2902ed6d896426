#pragma once

#include "link/gui/BluetoothSearchArtwork.h"

#include <QWidget>

#include <array>
#include <memory>

namespace Ui {
class TBTWaitForm;
}

namespace vesk {

// The window shown while the Bluetooth inquiry runs: borderless, blue, animating its frames
// in PaintBox.
class TBTWaitForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFrameIntervalMs = 100;

    explicit TBTWaitForm(QWidget* parent = nullptr);
    ~TBTWaitForm() override;

    Ui::TBTWaitForm* ui() const { return ui_.get(); }

    // Centres the window over the widget (the hardware choice of the main window).
    void placeOver(const QWidget* anchor);
    int frame() const { return frame_; }
    // Draws the next frame, after the last one the first again.
    void nextFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TBTWaitForm> ui_;
    std::array<QPixmap, kBluetoothSearchFrames> frames_;
    int frame_ = 0;
};

} // namespace vesk
