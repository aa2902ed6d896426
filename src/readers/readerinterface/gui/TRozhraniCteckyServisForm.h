#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TRozhraniCteckyServisForm;
}

namespace vesk {

class UnitWindowHost;

// "Rozhraní čtečky - servis": the hardware checks of one reader interface (pin test, the two
// serial ports, piezo, relay, restart), each run on the link thread.
class TRozhraniCteckyServisForm : public QDialog {
    Q_OBJECT

public:
    TRozhraniCteckyServisForm(UnitWindowHost& host, QWidget* parent = nullptr);
    ~TRozhraniCteckyServisForm() override;

    // The unit the checks go to.
    void setUnitId(int id);
    int unitId() const { return unitId_; }

public slots:
    void TestHWBtnClick();
    void SerialTest1BtnClick();
    void SerialTest2BtnClick();
    void PiezoTestBtnClick();
    void ReleBtnClick();
    void ResetBtnClick();
    void HelpBtnClick();
    void VysledekTestuLabelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UnitWindowHost& host_;
    std::unique_ptr<Ui::TRozhraniCteckyServisForm> ui_;
    int unitId_ = 0;
};

} // namespace vesk
