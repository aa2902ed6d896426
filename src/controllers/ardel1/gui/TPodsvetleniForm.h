#pragma once

#include "controllers/ardel1/ArdelV1Proximity.h"
#include "link/ArdelV1Protocol.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QSlider;

namespace Ui {
class TPodsvetleniForm;
}

namespace vesk {

class TRangeEdit;
class UnitWindowHost;

// "Podsvětlení": the live proximity measurement of a version 1 controller on its USB port and the
// setting of its backlight levels. The measurement runs every 200 ms while the window is shown;
// each reading is a job on the link thread, and a tick that finds the previous reading (or any
// other operation) still running is skipped, so the window never waits for the controller.
class TPodsvetleniForm : public QDialog {
    Q_OBJECT

public:
    TPodsvetleniForm(UnitWindowHost& host, QWidget* parent = nullptr);
    ~TPodsvetleniForm() override;

    // Receives what "Nastavit" set in the controller (the controller window shows it on its
    // configuration page, where the user still confirms or writes it).
    std::function<void(const V1ProximityLevels&)> levelsSet;

    Ui::TPodsvetleniForm* ui() const { return ui_.get(); }
    QTimer& measurementTimer() { return timer_; }
    // The gauge follows the controller's readings (lime on blue) or rests (grey on silver).
    bool gaugeActive() const { return gaugeActive_; }

public slots:
    void TimerTimer();
    void NastavitBtnClick();
    void BitBtn3Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setGaugeActive(bool active);
    void showSample(const std::optional<V1ProximitySample>& sample);
    void startMeasuring();
    // Per-cent edits and trackbars follow each other; `syncing_` keeps them from echoing.
    void percentEdited(TRangeEdit& edit, QSlider& bar);
    void barMoved(QSlider& bar, TRangeEdit& edit, bool percent);

    UnitWindowHost& host_;
    std::unique_ptr<Ui::TPodsvetleniForm> ui_;
    QTimer timer_;
    bool measuring_ = false; // a reading is on its way
    bool gaugeActive_ = false;
    bool syncing_ = false;
};

} // namespace vesk
