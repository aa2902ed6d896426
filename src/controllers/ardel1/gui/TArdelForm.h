#pragma once

#include "controllers/ardel1/ArdelV1Settings.h"
#include "session/gui/UnitWindowRegistry.h"
#include "widgets/gui/DialogRunner.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;

namespace Ui {
class TArdelForm;
}

namespace vesk {

class ArdelV1CardsPage;
class ControllerCodeTableOverBus;
class DeviceContext;
class TPodsvetleniForm;
class ZaznamyPage;
class UnitWindowHost;
struct TSeznamZarizeni;
struct V1Preset;

// "Jednotka Ardel": the version 1 door controller. The "Konfigurace" page edits the settings block
// of the selected unit's record, the "Příkazy" page holds the one-shot commands and the code
// table, and the "Karty" page (the card grid) is a widget of its own placed into
// `KartyPageLayout`, as is the "Záznamy" page (the access log, shared with the version 2 window) in
// `ZaznamyPageLayout`. Device work runs on the link thread; the page is only read on the GUI thread.
class TArdelForm : public QDialog, public UnitWindow {
    Q_OBJECT

public:
    TArdelForm(UnitWindowHost& host, QWidget* parent = nullptr);
    ~TArdelForm() override;

    // UnitWindow
    QWidget& widget() override { return *this; }
    void showUnit(size_t index) override;
    std::vector<QWidget*> secondaryWindows() override;

    // Moves the "Karty" page's grid into the unit record with its checks, before work that needs
    // the record's cards (the locked quick configuration writes them). False stops that work; the
    // page has told the user why. The card page's takeCards; tests replace it.
    std::function<bool()> takeCardsFromPage_ = [] { return true; };
    // Called before a button of the configuration page talks to the unit: the card page's
    // "Auto iButton" source must not poll the configurator meanwhile, so it goes back to "Vesk"
    // and its timer stops. The card page's stopAutoIButton.
    std::function<void()> stopAutoIButton_ = [] {};

    // The page's texts and boxes, and the other way round.
    V1SettingsInput pageInput() const;
    void showPage(const V1SettingsInput& page);
    // "Potvrdit modifikace": the checks in order; the first bad value is named, its control
    // focused and nothing stored. True when the page is in the record.
    bool PotvrditCfg();

    // Runs the file dialogs, questions and the backlight window (tests answer them).
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    QFileDialog& openDialog() { return *OpenDialog1; }
    QFileDialog& saveDialog() { return *SaveDialog1; }
    QFileDialog& codeTableOpenDialog() { return *OpenDialog3; }
    QFileDialog& codeTableSaveDialog() { return *SaveDialog3; }
    TPodsvetleniForm& podsvetleniForm();
    ArdelV1CardsPage& cardsPage() { return *cardsPage_; }
    ZaznamyPage& zaznamyPage() { return *zaznamy_; }
    Ui::TArdelForm* ui() const { return ui_.get(); }

public slots:
    void PotvrditCfgBtnClick();
    void PrecistButtonClick();
    void ZapsatButtonClick();
    void VzorCfgBtnClick();
    void OtevritButtonClick();
    void UlozitButtonClick();
    void ProvestRClick();
    void ExistujeButtonClick();
    void HWIDButtonClick();
    void NapovedaRClick();
    void NapovedaR2Click();
    void NapovedaPClick();
    void sndAutoOpenSBClick();
    void UnlockButtonClick();
    void SuperModeBtnClick();
    void OtevritDvereBtnClick();
    void PodsvetleniBtnClick();
    void SmazatKartyBtnClick();
    void SmazatZaznamyBtnClick();
    void VytvoritKClick();
    void OtevritKClick();
    void UlozitKClick();
    void PrecistKClick();
    void ZapsatKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The selected unit when it is a version 1 controller; otherwise the user is told.
    std::optional<size_t> selectedUnit();
    void showCaption(const TSeznamZarizeni& unit);
    bool askYesNo(const QString& text);
    // Confirms the page and writes it; `then` runs on the GUI thread with the outcome.
    void writeSettings(size_t index, std::function<void(bool written)> then = {});
    // The steps of a quick configuration after the first read.
    void runPreset(size_t index, const V1Preset& preset);
    void presetCodeTable(size_t index, const V1Preset& preset);
    void presetFinish(size_t index, const V1Preset& preset);
    // A code-table read or write over the bus, made plain first when the user agrees.
    void
    tableTransfer(std::function<void(ControllerCodeTableOverBus&, DeviceContext&, size_t index)> transfer);

    UnitWindowHost& host_;
    std::unique_ptr<Ui::TArdelForm> ui_;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog3;
    QFileDialog* SaveDialog3;
    TPodsvetleniForm* podsvetleni_ = nullptr;
    ArdelV1CardsPage* cardsPage_ = nullptr;
    ZaznamyPage* zaznamy_ = nullptr;
    DialogRunner runner_;
};

} // namespace vesk
