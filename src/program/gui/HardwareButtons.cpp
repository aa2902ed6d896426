#include "program/gui/HardwareButtons.h"

#include "configurator/ConfiguratorV2Line.h"
#include "firmware/FirmwareUpdate.h"
#include "shell/gui/TMainForm.h"
#include "configurator/gui/TVeskKonfigurator2SetForm.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

namespace vesk {

namespace {

// The settings window waits for its exchanges, so they run on the link thread under a local
// event loop: boxes and progress from the link thread still get through meanwhile.
LinkRunner waitingLinkRunner(TMainForm& main, QWidget* window) {
    return [&main, window](const std::function<void()>& work) {
        QEventLoop loop;
        bool finished = false;
        main.runOperation(
            window, [&work](DeviceContext&) { work(); },
            [&] {
                finished = true;
                loop.quit();
            });
        if (!finished)
            loop.exec();
    };
}

void runFirmwareUpdate(TMainForm& main) {
    QPointer<TMainForm> window(&main);
    FirmwareUpdateHooks hooks;
    // Called on the link thread; the windows belong to the GUI thread.
    hooks.hideUnitWindows = [window] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window] {
                if (window)
                    window->hideUnitWindows();
            },
            Qt::QueuedConnection);
    };
    main.runOperation(
        &main, [hooks](DeviceContext& ctx) { FirmwareBtnClick(ctx, {}, hooks); },
        [window] {
            if (window)
                window->refreshUnitList();
        });
}

} // namespace

QWidget* InstallHardwareButtons(TMainForm& main) {
    auto* settings = new TVeskKonfigurator2SetForm(main.context(), &main);
    settings->setLinkRunner(waitingLinkRunner(main, settings));
    // The runner is looked up when the window shows: tests and picture mode replace it later.
    const DialogRunner run = [&main](QDialog& dialog) { main.dialogRunner()(dialog); };
    InstallConfiguratorV2Check(main.context(), ConfiguratorWindowOfferFor(*settings, run));

    MainWindowHooks& hooks = main.hooks();
    hooks.firmware = [&main](UnitWindowHost&) { runFirmwareUpdate(main); };
    hooks.hardwareSettings = [&main, settings](UnitWindowHost&) {
        if (!main.operationRunning())
            NastaveniHWBtnClick(main.context(), *settings, main.dialogRunner());
    };
    return settings;
}

} // namespace vesk
