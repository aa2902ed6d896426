#include "widgets/gui/ProgressWindow.h"

#include "widgets/gui/TProgressForm.h"
#include "widgets/gui/TGauge.h"

#include <QThread>

namespace vesk {

ProgressWindow::ProgressWindow(TProgressForm& form) : form_(&form) {
    context_.moveToThread(form.thread());
    for (Gauge g : {Gauge::Main, Gauge::Second}) {
        slot(g).maximum = form.gauge(g)->maxValue();
        slot(g).position = form.gauge(g)->progress();
    }
    second_ = !form.gauge(Gauge::Second)->isHidden();
    QObject::connect(&form, &TProgressForm::stopped, &context_, [this] { shown_ = false; });
}

template <typename F> void ProgressWindow::onGui(F&& apply) {
    // Other threads touch only the context object, never the window: the window may already
    // be gone (deleted with its owner), which only the GUI thread can know safely.
    auto guarded = [this, apply = std::forward<F>(apply)] {
        if (form_)
            apply();
    };
    if (QThread::currentThread() == context_.thread())
        guarded();
    else
        QMetaObject::invokeMethod(&context_, std::move(guarded), Qt::QueuedConnection);
}

void ProgressWindow::show() {
    shown_ = true;
    onGui([this] {
        refreshGauges();
        form_->show();
        form_->raise();
    });
}

void ProgressWindow::hide() {
    shown_ = false;
    onGui([this] { form_->hide(); });
}

void ProgressWindow::setCaption(const QString& caption) {
    onGui([this, caption] { form_->setWindowTitle(caption); });
}

void ProgressWindow::setSecondVisible(bool visible) {
    second_ = visible;
    onGui([this, visible] { form_->gauge(Gauge::Second)->setVisible(visible); });
}

void ProgressWindow::setMaximum(Gauge gauge, int maximum) {
    slot(gauge).maximum = maximum;
    scheduleGaugeRefresh();
}

void ProgressWindow::setPosition(Gauge gauge, int position) {
    slot(gauge).position = position;
    scheduleGaugeRefresh();
}

void ProgressWindow::scheduleGaugeRefresh() {
    // One pending refresh at a time: a fast loop does not flood the GUI thread.
    if (QThread::currentThread() == context_.thread() || !refreshPending_.exchange(true))
        onGui([this] { refreshGauges(); });
}

void ProgressWindow::refreshGauges() {
    refreshPending_ = false;
    for (Gauge g : {Gauge::Main, Gauge::Second}) {
        TGauge* gauge = form_->gauge(g);
        gauge->setMaxValue(slot(g).maximum.load());
        gauge->setProgress(slot(g).position.load());
    }
}

} // namespace vesk
