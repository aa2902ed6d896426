#pragma once

#include "base/CodeTable.h"
#include "readers/rfid/CteckaRFID.h"
#include "session/gui/UnitWindowRegistry.h"
#include "widgets/gui/DialogRunner.h"

#include <QDialog>

#include <memory>
#include <optional>

class QFileDialog;
class QLineEdit;

namespace Ui {
class TCteckaRFIDForm;
}

namespace vesk {

class UnitWindowHost;

// "Čtečka RFID": the RFID reader's settings (tabs "Konfigurace" and "Otevírání") as controls.
// "Změnit" takes the controls into the selected unit's record; the buttons that talk to the reader
// run on the link thread. The window keeps the level and key of its last login and the password
// that succeeded, so that "Zapsat" logs in again without asking.
class TCteckaRFIDForm : public QDialog, public UnitWindow {
    Q_OBJECT

public:
    TCteckaRFIDForm(UnitWindowHost& host, QWidget* parent = nullptr);
    ~TCteckaRFIDForm() override;

    // UnitWindow
    QWidget& widget() override { return *this; }
    void showUnit(size_t index) override;

    void ShowRfidRecord(const TCteckaRFID& record);
    // "Změnit"; true when the controls were stored into the selected unit.
    bool TakeRfidForm();
    bool changed() const { return changed_; }
    int loginLevel() const { return loginLevel_; }

    // Runs the file dialogs and the question of "Přístup" (tests answer them).
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    QFileDialog& openDialog() { return *OpenDialog1; }
    QFileDialog& saveDialog() { return *SaveDialog1; }
    QFileDialog& tableOpenDialog() { return *OpenDialog2; }
    QFileDialog& tableSaveDialog() { return *SaveDialog2; }
    Ui::TCteckaRFIDForm* ui() const { return ui_.get(); }

    // The ".Ctecka" file of the window. False (after telling the user) when it cannot be written or
    // read.
    bool saveToFile(const QString& path);
    bool loadFromFile(const QString& path);

public slots:
    void OpenButtonClick();
    void SaveButtonClick();
    void ReadButtonClick();
    void WriteButtonClick();
    void ZmenitButtonClick();
    void ExistButtonClick();
    void HWIDButtonClick();
    void HelpButtonClick();
    void LoadSTBtnClick();
    void SaveSTBtnClick();
    void PristupBtnClick();
    void sndAutoOpenSBClick();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<size_t> selectedUnit();
    std::optional<size_t> checkedUnit();
    bool takeFields(TCteckaRFID& r);
    bool failAt(QWidget& control, const QString& text);
    void chooseSound(QLineEdit& edit);

    UnitWindowHost& host_;
    std::unique_ptr<Ui::TCteckaRFIDForm> ui_;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog2;
    QFileDialog* SaveDialog2;
    DialogRunner runner_;
    bool changed_ = false;
    int loginLevel_ = 0;
    LoginKey loginKey_{};
    QString loginPassword_;
};

} // namespace vesk
