#pragma once

#include "audio/AudioLibrary.h"
#include "session/DeviceContext.h"
#include "session/gui/UnitWindowHost.h"
#include "shell/gui/MainWindowHooks.h"
#include "widgets/gui/DialogRunner.h"

#include <QMainWindow>
#include <QStringList>

#include <map>
#include <memory>

class QFileDialog;
class QTimer;

namespace Ui {
class TMainForm;
}

namespace vesk {

class GuiInteraction;
class LinkWorker;
class TAboutForm;
class TAddForm;
class UnitWindow;

// The main window: the four steps (connect the hardware, choose the adapter, search the bus,
// click a unit), the unit list and the actions on all units. It owns the program state
// (DeviceContext) and the link thread; it maps its controls to that state and runs the core
// operations, never bus work of its own.
class TMainForm : public QMainWindow, public UnitWindowHost {
    Q_OBJECT

public:
    explicit TMainForm(Clock& clock, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The remaining windows, after the density rescale of those created so far: the About window.
    // Unit windows come later, when first shown; their types are marked hasWindow now.
    void createRemainingForms();
    // The windows the constructor created (the main window, the add dialog, the progress and
    // credentials windows), for the density rescale.
    QList<QWidget*> startupForms();
    // Everything is in place (adapter sources added, windows created): the Bluetooth start-up
    // and the first adapter listing run on the link thread. The timer keeps the list up to date
    // from then on.
    void start();
    // Loads the audio library (messages through the window's interaction) and hands it to the
    // sound chooser.
    void startAudio(const AudioLibrary::Location& location = AudioLibrary::defaultLocation());
    const AudioLibrary& audio() const { return audio_; }

    // Runs every modal dialog the window and its operations show (tests answer them here).
    void setDialogRunner(DialogRunner runner);
    const DialogRunner& dialogRunner() const { return runner_; }
    MainWindowHooks& hooks() { return hooks_; }

    Ui::TMainForm* ui() const { return ui_.get(); }
    TAddForm& addForm() { return *addForm_; }
    TAboutForm* aboutForm() const { return aboutForm_; }
    QFileDialog& openDialog() { return *OpenDialog1; }
    QFileDialog& saveDialog() { return *SaveDialog1; }
    QTimer& deviceListTimer() { return *DeviceListTimer; }
    LinkWorker& worker() { return *worker_; }
    // The unit window of a type, created on the first call; nullptr when the type has none.
    UnitWindow* unitWindow(int type);

    // UnitWindowHost
    DeviceContext& context() override { return *context_; }
    GuiInteraction& interaction() override { return *interaction_; }
    std::optional<size_t> selectedUnit() const override;
    void refreshUnitList() override;
    void runOperation(QWidget* window, DeviceWork work, Done done = {}) override;
    bool operationRunning() const override;
    void runInBackground(DeviceWork work, Done done = {}) override;
    void whenIdle(Done work) override;
    std::optional<int> chooseSound(QWidget* field, int current) override;
    // Hides every unit window (their units are gone from the list).
    void hideUnitWindows();
    // Shows the unit again in its window when that window is open (its record changed).
    void reshowUnitWindow(size_t index);

    // The option boxes as the operations see them.
    ShellOptions options() const;

public slots:
    void DeviceListTimerTimer();
    void DeviceSelectChange(int index);
    void ProhledatBtnClick();
    void PostupneCistMIClick();
    void RychleProhledatMIClick();
    void RychlePruhledatCistMIClick();
    void PrecistMIClick();
    void VypisClick();
    void OpenButtonClick();
    void SaveBtnClick();
    void AddBtnClick();
    void RemoveBtnClick();
    void ZapsatBtnClick();
    void PristupBtnClick();
    void KonecKonfBtnClick();
    void FirmwareBtnClick();
    void NastaveniHWBtnClick();
    void HelpBtnClick();
    void ZmenyProgMIClick();
    void OProgramuMIClick();
    void KonecBtnClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // "Uložit" with the filter "Výpis přístupů": the selected controller's log as CSV.
    void saveAccessLog(const QString& path);
    struct DeviceView {
        QStringList items;
        int selected = -1;
        bool timerEnabled = true;
        QString info;
    };

    void connectControls();
    void FormCreate();
    void postDeviceListTick();
    void applyDeviceView(const DeviceView& view);
    void showAccessLevel(int level);
    void lockWindow(QWidget* window);
    void unlockWindow(QWidget* window);
    void runShellOperation(bool (*operation)(DeviceContext&));
    void finishClosing();
    void notAvailableYet();

    std::unique_ptr<Ui::TMainForm> ui_;
    DialogRunner runner_;
    MainWindowHooks hooks_;
    GuiInteraction* interaction_; // child of this window
    std::unique_ptr<DeviceContext> context_;
    LinkWorker* worker_; // child of this window
    TAddForm* addForm_;
    TAboutForm* aboutForm_ = nullptr;
    QFileDialog* OpenDialog1;
    QFileDialog* SaveDialog1;
    QTimer* DeviceListTimer;
    std::map<int, UnitWindow*> unitWindows_; // type -> window (children of this window)
    AudioLibrary audio_;
    bool deviceTimerEnabled_ = true; // the core's view: off while it opens an adapter
    bool closing_ = false;           // the close flow's device work is done: close for real
};

} // namespace vesk
