#pragma once

#include "base/Interaction.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TProgressForm;
}

namespace vesk {

class TGauge;

// The window every long operation shows: what it does (the caption), its progress on Gauge1
// (or Gauge2 when the operation shows that one) and Stop. Stop, Esc and closing the window
// all hide it, and a hidden progress window is how operations learn that they must stop.
// Operations drive it through Progress (GuiInteraction::progress()), from any thread.
class TProgressForm : public QDialog {
    Q_OBJECT

public:
    explicit TProgressForm(QWidget* parent = nullptr);
    ~TProgressForm() override;

    TGauge* gauge(Gauge which) const;
    Ui::TProgressForm* ui() const { return ui_.get(); }

signals:
    // The user stopped the operation (the window is already hidden).
    void stopped();

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::TProgressForm> ui_;
};

} // namespace vesk
