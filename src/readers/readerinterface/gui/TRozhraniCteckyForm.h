#pragma once

#include "readers/readerinterface/RozhraniCtecky.h"
#include "session/gui/UnitWindowRegistry.h"
#include "widgets/gui/DialogRunner.h"

#include <QDialog>

#include <memory>
#include <optional>

class QFileDialog;
class QLineEdit;

namespace Ui {
class TRozhraniCteckyForm;
}

namespace vesk {

class TRozhraniCteckyServisForm;
class UnitWindowHost;

// "Rozhraní čtečky": the reader interface's EEPROM settings and code table as controls. "Změnit"
// takes the controls into the selected unit's record; the buttons that talk to the unit run on
// the link thread.
class TRozhraniCteckyForm : public QDialog, public UnitWindow {
    Q_OBJECT

public:
    TRozhraniCteckyForm(UnitWindowHost& host, QWidget* parent = nullptr);
    ~TRozhraniCteckyForm() override;

    // UnitWindow
    QWidget& widget() override { return *this; }
    void showUnit(size_t index) override;
    std::vector<QWidget*> secondaryWindows() override;

    // Puts every field into the controls; the record's code table becomes the current one.
    void ShowInterfaceRecord(const TRozhraniCtecky& record);
    // "Změnit"; true when the controls were stored into the selected unit.
    bool TakeInterfaceForm();
    // Set by a "Změnit" that stored the controls, cleared when the next one starts.
    bool changed() const { return changed_; }

    // Runs the file dialogs, the question of "Přístup" and the service window (tests answer them).
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    QFileDialog& openDialog() { return *OpenDialog1; }
    QFileDialog& saveDialog() { return *SaveDialog1; }
    QFileDialog& codeTableOpenDialog() { return *OpenDialog2; }
    QFileDialog& codeTableSaveDialog() { return *SaveDialog2; }
    TRozhraniCteckyServisForm& servisForm();

    // The ".RozhraniCtecky" file of the window. False (after telling the user) when it cannot be
    // written or read.
    bool saveToFile(const QString& path);
    bool loadFromFile(const QString& path);

public slots:
    void OpenButtonClick();
    void SaveButtonClick();
    void ReadButtonClick();
    void WriteButtonClick();
    void ExistButtonClick();
    void ZmenitButtonClick();
    void HWIDButtonClick();
    void HelpButtonClick();
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn2Click();
    void ResetBtnClick();
    void ServisBtnClick();
    void sndAutoOpenSBClick();
    void sndOpenSBClick();
    void sndDeniedSBClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The unit selected in the main list; without one the user is told.
    std::optional<size_t> selectedUnit();
    // The selected unit when it is a reader interface with its record; otherwise tells the user
    // and closes the window ("Změnit" must not store into another unit).
    std::optional<size_t> checkedUnit();
    // The controls of the record, without touching the current code table.
    void showRecord(const TRozhraniCtecky& r);
    // The controls onto `r` in the order "Změnit" checks them; false at the first bad one (its
    // message shown, the control focused), `r` then partly changed.
    bool takeFields(TRozhraniCtecky& r);
    bool failAt(QWidget& control, const QString& text);
    void chooseSound(QLineEdit& edit);

    UnitWindowHost& host_;
    std::unique_ptr<Ui::TRozhraniCteckyForm> ui_;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog2;
    QFileDialog* SaveDialog2;
    TRozhraniCteckyServisForm* servis_ = nullptr;
    DialogRunner runner_;
    bool changed_ = false;
};

} // namespace vesk
