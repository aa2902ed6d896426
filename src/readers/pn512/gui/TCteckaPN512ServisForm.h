#pragma once

#include "readers/pn512/Pn512Service.h"

#include <QDialog>

#include <memory>

class QTimer;

namespace Ui {
class TCteckaPN512ServisForm;
}

namespace vesk {

class UnitWindowHost;

// "Čtečka PN512 servis": the pins of one PN512 reader driven and watched (a poll every 300 ms on
// the tab "Vstupy a výstupy" while the window is shown) and its guided self-test. Requests run on
// the link thread one after another, so a button's request and a poll never interleave.
class TCteckaPN512ServisForm : public QDialog {
    Q_OBJECT

public:
    TCteckaPN512ServisForm(UnitWindowHost& host, QWidget* parent = nullptr);
    ~TCteckaPN512ServisForm() override;

    // The unit the requests go to.
    void setUnitId(int id);
    int unitId() const { return unitId_; }
    // The output bits the check boxes ask for ("Nastav").
    uint8_t outputBits() const;
    QTimer& pollTimer() { return *PollTimer; }
    // One reading of the pins into the lamps (what each tick of the poll does).
    void pollPins();
    // One line of the self-test's log (tests read them).
    QStringList resultLines() const;

public slots:
    void InitButtonClick();
    void NastavButtonClick();
    void DeInitBtnClick();
    void BeepButtonClick();
    void TestBtnClick();
    void ResetBtnClick();
    void HelpBtnClick();
    void VysledkyClick(int line);
    void PollTimerTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Configuration mode for the unit, the status lamp after it, then the poll where it belongs.
    void enterUnit();
    void setStatus(bool ok);
    void showPins(const Pn512Pins& pins);
    void startPollOnFirstTab();
    // A button's request: the poll rests while it runs.
    void request(std::function<bool(DeviceContext&, int unit)> send);
    void appendLog(const QString& text, Pn512LogFormat format);
    void newLogLine();

    UnitWindowHost& host_;
    std::unique_ptr<Ui::TCteckaPN512ServisForm> ui_;
    QTimer* PollTimer;
    int unitId_ = 0;
    bool polling_ = false; // a poll is on the link thread
};

} // namespace vesk
