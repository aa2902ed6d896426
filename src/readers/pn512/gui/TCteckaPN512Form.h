#pragma once

#include "base/CodeTable.h"
#include "readers/pn512/CteckaPN512.h"
#include "session/gui/UnitWindowRegistry.h"
#include "widgets/gui/DialogRunner.h"

#include <QDialog>

#include <memory>
#include <optional>

class QFileDialog;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableWidget;

namespace Ui {
class TCteckaPN512Form;
}

namespace vesk {

class TCteckaPN512ServisForm;
class TRadioGroup;
class UnitWindowHost;

// "Čtecka PN512": the PN512 reader's settings (tabs "Konfigurace", "Otevírání", "Porovnávání") as
// controls. "Změnit" takes the controls into the selected unit's record; the buttons that talk to
// the reader run on the link thread. The window keeps the level and key of its last login and the
// password that succeeded.
class TCteckaPN512Form : public QDialog, public UnitWindow {
    Q_OBJECT

public:
    TCteckaPN512Form(UnitWindowHost& host, QWidget* parent = nullptr);
    ~TCteckaPN512Form() override;

    // UnitWindow
    QWidget& widget() override { return *this; }
    void showUnit(size_t index) override;
    std::vector<QWidget*> secondaryWindows() override;

    void ShowPN512Record(const TCteckaPN512& record);
    // "Změnit"; true when the controls were stored into the selected unit.
    bool TakePN512Form();
    bool changed() const { return changed_; }
    int loginLevel() const { return loginLevel_; }

    // Runs the file dialogs, the question of "Přístup" and the service window (tests answer them).
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    QFileDialog& openDialog() { return *OpenDialog1; }
    QFileDialog& saveDialog() { return *SaveDialog1; }
    QFileDialog& namesOpenDialog() { return *OpenDialog3; }
    QFileDialog& namesSaveDialog() { return *SaveDialog3; }
    TCteckaPN512ServisForm& servisForm();
    Ui::TCteckaPN512Form* ui() const { return ui_.get(); }

    // The ".Ctecka" file of the window. False (after telling the user) when it cannot be written or
    // read.
    bool saveToFile(const QString& path);
    bool loadFromFile(const QString& path);
    bool loadPermissionNames(const QString& path);
    bool savePermissionNames(const QString& path);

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
    void ServisBtnClick();
    void PorvovnavaniCipBtnClick();
    void sndAutoOpenSBClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void NacitstPovoleniBtnClick();
    void UlozitPovoleniBtnClick();
    void PovolitVsechnaPovoleniMIClick();
    void ZrusitVechnaPovoleniMIClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<size_t> selectedUnit();
    std::optional<size_t> checkedUnit();
    bool takeFields(TCteckaPN512& r);
    bool failAt(QWidget& control, const QString& text);
    void chooseSound(QLineEdit& edit);
    void setPermissionChecks(bool on, QTableWidget* grid);
    void showKey(QPlainTextEdit& memo, TRadioGroup& type, std::span<const uint8_t> bytes);
    void keyTypeChanged(QPlainTextEdit& memo, TRadioGroup& type, int index);
    void colourKeyMemo(QPlainTextEdit& memo, TRadioGroup& type);
    void simpleChipToggled(bool on);
    void copyName(QTableWidget& from, int row, int column);
    QTableWidget* maskGrid();

    UnitWindowHost& host_;
    std::unique_ptr<Ui::TCteckaPN512Form> ui_;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog2;
    QFileDialog* SaveDialog2;
    QFileDialog* OpenDialog3;
    QFileDialog* SaveDialog3;
    QMenu* PopupMenu1;
    QTableWidget* popupGrid_ = nullptr;
    TCteckaPN512ServisForm* servis_ = nullptr;
    DialogRunner runner_;
    TCteckaPN512 shown_; // what the window shows (its values without a control)
    bool changed_ = false;
    bool copyingNames_ = false;
    int loginLevel_ = 0;
    LoginKey loginKey_{};
    QString loginPassword_;
};

} // namespace vesk
