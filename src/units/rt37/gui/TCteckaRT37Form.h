#pragma once

#include "widgets/gui/DialogRunner.h"
#include "session/gui/UnitWindowRegistry.h"
#include "units/rt37/CteckaRT37.h"

#include <QDialog>

#include <memory>
#include <optional>

class QFileDialog;

namespace Ui {
class TCteckaRT37Form;
}

namespace vesk {

class UnitWindowHost;

// The RT37 reader's window: its nine EEPROM bytes as controls. "Změnit" takes the controls into
// the selected unit's record; "Přečíst", "Zapsat", "Existuje" and "HW-ID" run on the link thread.
class TCteckaRT37Form : public QDialog, public UnitWindow {
    Q_OBJECT

public:
    TCteckaRT37Form(UnitWindowHost& host, QWidget* parent = nullptr);
    ~TCteckaRT37Form() override;

    // UnitWindow
    QWidget& widget() override { return *this; }
    void showUnit(size_t index) override;

    void ShowRt37Record(const TCteckaRT37& record);
    // Set by a "Změnit" that stored the controls, cleared when the next one starts.
    bool changed() const { return changed_; }

    // Runs the file dialogs (tests answer them).
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    QFileDialog& openDialog() { return *OpenDialog1; }
    QFileDialog& saveDialog() { return *SaveDialog1; }
    Ui::TCteckaRT37Form* ui() const { return ui_.get(); }

    // The ".Ctecka" file of the window: every control in section "Konfigurace", the unit ID
    // excepted. False (after telling the user) when the file cannot be written or read.
    bool saveToFile(const QString& path);
    bool loadFromFile(const QString& path);

public slots:
    void ZmenitButtonClick();
    void ReadButtonClick();
    void WriteButtonClick();
    void OpenButtonClick();
    void SaveButtonClick();
    void ExistButtonClick();
    void HWIDButtonClick();
    void HelpButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // "Změnit" itself; true when the controls were stored.
    bool takeForm();
    // The unit selected in the main list; without one the user is told.
    std::optional<size_t> selectedUnit();
    // The selected unit when it is an RT37 with its record; otherwise tells the user and closes
    // the window ("Změnit" must not store into another unit).
    std::optional<size_t> checkedUnit();

    UnitWindowHost& host_;
    std::unique_ptr<Ui::TCteckaRT37Form> ui_;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    DialogRunner runner_;
    bool changed_ = false;
};

} // namespace vesk
