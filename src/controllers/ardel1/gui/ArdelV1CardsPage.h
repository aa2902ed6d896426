#pragma once

#include "controllers/ardel1/ArdelV1LastMedium.h"
#include "unitlist/Karta.h"
#include "widgets/gui/DialogRunner.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFileDialog;
class QMenu;
class QTableView;
class QTimer;

namespace Ui {
class ArdelV1CardsPage;
}

namespace vesk {

class CardGridModel;
class DeviceContext;
class TKartaForm;
class UnitWindowHost;

// The "Karty" page of the version 1 controller's window: the card table of the selected unit in the
// grid KartySG, edited here and read from or written to the controller on the link thread.
class ArdelV1CardsPage : public QWidget {
    Q_OBJECT

public:
    // Where "Přidat poslední" takes the medium from over the bus ("Data z konfigurátoru").
    enum class Source { Controller, IButton, AutoIButton };

    ArdelV1CardsPage(UnitWindowHost& host, QWidget* parent = nullptr);
    ~ArdelV1CardsPage() override;

    // Fills the grid from the unit record's cards (its hardware identifiers and capacity).
    void showUnit(size_t index);
    // The grid into the selected unit's record; false (the bad cell focused, its message shown)
    // when a row cannot be stored.
    bool takeCards();
    std::vector<QWidget*> secondaryWindows();

    // The number of cards the controller never deletes, as the "Konfigurace" page's NesmazEdit
    // holds it (text: a non-number never asks). By default the edit of that name in this page's
    // window, else the unit record's value.
    void setNonDeletableText(std::function<QString()> text) { nonDeletable_ = std::move(text); }
    // What every button that talks to the unit does first while "Auto iButton" polls.
    void stopAutoIButton();
    bool autoIButtonRunning() const;
    Source source() const { return source_; }

    // Runs the dialogs (tests answer them).
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }
    QFileDialog& openDialog() { return *OpenDialog2; }
    QFileDialog& saveDialog() { return *SaveDialog2; }
    TKartaForm& cardForm() { return *cardForm_; }
    CardGridModel& model() { return *model_; }
    QTableView& grid();
    QMenu& popupMenu() { return *PopupMenu1; }
    QTimer& autoIButtonTimer() { return *iButtonTimer; }
    Ui::ArdelV1CardsPage* ui() const { return ui_.get(); }

public slots:
    void PrecistKartyBtnClick();
    void ZapsatKartyBtnClick();
    void PotvrditBtnClick();
    void VzorBtnClick();
    void PridatClick();
    void UpravitClick();
    void OdstranitClick();
    void VymazatClick();
    void PridatPosledniBtnClick();
    void NahraditBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void SumBtnClick();
    void KopirovatRadekClick();
    void VlozitRadekClick();
    void OpenButtonClick();
    void SaveButtonClick();
    void NapovedaR3Click();
    void MenuDataAutoiButtonClick();
    void iButtonTimerTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void setSource(Source source);
    void updateCount();
    // The selected unit when it is a version 1 controller; otherwise the user is told.
    std::optional<size_t> checkedUnit();
    bool compatibleAdapter();
    std::optional<int> nonDeletableCount() const;
    void selectRow(int row, int column = -1);
    // Selected rows, ascending; the current row when nothing is selected.
    std::vector<int> selectedRows() const;
    void moveSelection(int delta);
    // A presented medium into the grid: appended, or into `replaceRow`.
    void takeMedium(const V1PresentedMedium& medium, std::optional<int> replaceRow);
    void readLastMedium(std::optional<int> replaceRow);
    // Runs on the link thread.
    static void endConfigurationIfAsked(DeviceContext& ctx, size_t index);
    void searchChanged(const QString& text);
    void hideSearch();
    void showInGrid(const std::vector<TKarta>& cards);

    UnitWindowHost& host_;
    std::unique_ptr<Ui::ArdelV1CardsPage> ui_;
    CardGridModel* model_;
    TKartaForm* cardForm_;
    QFileDialog* OpenDialog2;
    QFileDialog* SaveDialog2;
    QMenu* PopupMenu1;
    QAction* MenuDataVesk;
    QAction* MenuDataiButton;
    QAction* MenuDataAutoiButton;
    QTimer* iButtonTimer;
    bool autoPolling_ = false; // an Auto iButton poll is on the link thread
    DialogRunner runner_;
    std::function<QString()> nonDeletable_;
    Source source_ = Source::Controller;
    QString lastAutoId_;
    std::optional<size_t> shown_;
};

} // namespace vesk
