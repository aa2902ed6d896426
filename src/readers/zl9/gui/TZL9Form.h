#pragma once

#include "readers/zl9/ZL9.h"
#include "session/ReaderAccess.h"
#include "session/gui/UnitWindowRegistry.h"
#include "widgets/gui/DialogRunner.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QFileDialog;

namespace Ui {
class TZL9Form;
}

namespace vesk {

class UnitWindowHost;

// "ZL9": the alarm and relay unit's settings on the pages "Základní", "Vstupy", "Výstupy", "Akce"
// and "Volání". "Změnit" takes the controls into the selected unit's record; the buttons that talk
// to the unit run on the link thread. The window keeps the level and key of its last login and the
// password that succeeded.
class TZL9Form : public QDialog, public UnitWindow {
    Q_OBJECT

public:
    TZL9Form(UnitWindowHost& host, QWidget* parent = nullptr);
    ~TZL9Form() override;

    // UnitWindow
    QWidget& widget() override { return *this; }
    void showUnit(size_t index) override;

    // Shows the record and makes its code table the current one.
    void ShowZl9Record(const TZL9& record);
    // "Změnit"; true when the controls were stored into the selected unit.
    bool TakeZl9Form();
    bool changed() const { return changed_; }
    int loginLevel() const { return loginLevel_; }

    // Runs the file dialogs and the question of "Přístup" (tests answer them).
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    QFileDialog& openDialog() { return *OpenDialog1; }
    QFileDialog& saveDialog() { return *SaveDialog1; }
    QFileDialog& codeTableOpenDialog() { return *OpenDialog2; }
    QFileDialog& codeTableSaveDialog() { return *SaveDialog2; }
    Ui::TZL9Form* ui() const { return ui_.get(); }

    // The ".ZL9" file of the window: the pages' controls under their captions and the current code
    // table. False (after telling the user) when it cannot be written or read.
    bool saveToFile(const QString& path);
    bool loadFromFile(const QString& path);

public slots:
    void ZmenitButtonClick();
    void ReadButtonClick();
    void WriteButtonClick();
    void OpenButtonClick();
    void SaveButtonClick();
    void LoadSTBtnClick();
    void SaveSTBtnClick();
    void PristupBtnClick();
    void ExistButtonClick();
    void HWIDButtonClick();
    void HelpButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showControls(const TZL9& r);
    bool takeFields(TZL9& r);
    bool failAt(QWidget& control, const QString& text);
    bool takeRelayPair(QComboBox& a, QComboBox& b, const QString& labelA, const QString& labelB,
                       int32_t& pair);
    std::optional<size_t> selectedUnit();
    std::optional<size_t> checkedUnit();

    UnitWindowHost& host_;
    std::unique_ptr<Ui::TZL9Form> ui_;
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
