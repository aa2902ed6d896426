/*
 * Supplies the default dialog runner, plus an event filter that turns a window back on whenever it
 * is disabled only because its owner was.
 */
#include "widgets/gui/DialogRunner.h"

#include <QDialog>
#include <QEvent>

namespace vesk {

namespace {

class StayEnabled final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            // EnabledChange arrives after the state has changed, so isEnabled() already gives the
            // new state.
            auto* w = static_cast<QWidget*>(watched);
            // Disabled explicitly (WA_ForceDisabled) stays disabled; disabled through the owner not.
            if (!w->isEnabled() && !w->testAttribute(Qt::WA_ForceDisabled))
                w->setEnabled(true);
        }
        // Returns false, so the event still reaches the widget itself.
        return false;
    }
};

} // namespace

DialogRunner execDialogRunner() {
    return [](QDialog& dialog) { dialog.exec(); };
}

void keepEnabledWhileOwnerDisabled(QWidget& window) {
    window.installEventFilter(new StayEnabled(&window));
    // The filter only sees later changes, so a window that is already disabled through its owner
    // is turned on here.
    if (!window.isEnabled() && !window.testAttribute(Qt::WA_ForceDisabled))
        window.setEnabled(true);
}

} // namespace vesk
