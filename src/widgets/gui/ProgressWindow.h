#pragma once

#include "base/Interaction.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

namespace vesk {

class TProgressForm;

// Progress over TProgressForm for operations on any thread. State that loops read after every
// block (shown, positions, maxima, which gauge) lives in atomics here, so reading it never
// waits for the GUI thread; changes are applied to the window on the GUI thread, gauge updates
// coalesced. Stop (or closing the window) clears `shown` at once.
class ProgressWindow final : public Progress {
public:
    // Create on the GUI thread.
    explicit ProgressWindow(TProgressForm& form);

    void show() override;
    void hide() override;
    bool shown() const override { return shown_.load(); }
    void setCaption(const QString& caption) override;
    void setSecondVisible(bool visible) override;
    bool secondVisible() const override { return second_.load(); }
    void setMaximum(Gauge gauge, int maximum) override;
    void setPosition(Gauge gauge, int position) override;
    int position(Gauge gauge) const override { return slot(gauge).position.load(); }
    int maximum(Gauge gauge) const { return slot(gauge).maximum.load(); }

    // nullptr once the window was deleted (with its owner, when the program closes); the
    // progress then only keeps its state.
    TProgressForm* form() const { return form_.data(); }

private:
    struct GaugeState {
        std::atomic<int> position{0};
        std::atomic<int> maximum{0};
    };
    GaugeState& slot(Gauge gauge) { return gauge == Gauge::Second ? second2_ : main_; }
    const GaugeState& slot(Gauge gauge) const { return gauge == Gauge::Second ? second2_ : main_; }

    template <typename F> void onGui(F&& apply);
    void scheduleGaugeRefresh();
    void refreshGauges();

    QObject context_;              // lives on the GUI thread, as long as this object
    QPointer<TProgressForm> form_; // read on the GUI thread only
    std::atomic<bool> shown_{false};
    std::atomic<bool> second_{false};
    std::atomic<bool> refreshPending_{false};
    GaugeState main_;
    GaugeState second2_;
};

} // namespace vesk
