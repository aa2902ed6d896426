/*
 * Assembles the window program around one TMainForm. The constructor installs the dialog runner,
 * audio, adapter sources, Bluetooth and hardware buttons, rescales the start-up windows, and only
 * then creates the remaining forms. exec hands control to Qt's event loop. Picture mode instead
 * drives the windows from the GUI thread and waits for the link worker to go idle after every
 * action, so each window shows its results before all windows are grabbed.
 */
#include "program/gui/Program.h"

#include "controllers/ardel1/gui/TArdelForm.h"
#include "controllers/gui/TMaskaForm.h"
#include "controllers/gui/TVyberDnuForm.h"
#include "controllers/gui/TVyberZvukuForm.h"
#include "controllers/gui/ZaznamyPage.h"
#include "link/AdapterKinds.h"
#include "link/FtdiAdapterSource.h"
#include "link/SerialAdapterSources.h"
#include "link/UnitTypes.h"
#include "link/gui/TBTWaitForm.h"
#include "program/gui/BluetoothStartUp.h"
#include "program/gui/HardwareButtons.h"
#include "readers/pn512/gui/TCteckaPN512Form.h"
#include "readers/pn512/gui/TCteckaPN512ServisForm.h"
#include "readers/readerinterface/gui/TRozhraniCteckyForm.h"
#include "readers/readerinterface/gui/TRozhraniCteckyServisForm.h"
#include "readers/rfid/gui/TCteckaRFIDForm.h"
#include "readers/zl9/gui/TZL9Form.h"
#include "session/DeviceContext.h"
#include "session/gui/LinkWorker.h"
#include "session/gui/UnitWindowRegistry.h"
#include "shell/gui/TAboutForm.h"
#include "shell/gui/TAddForm.h"
#include "shell/gui/TMainForm.h"
#include "sim/Demo.h"
#include "sim/SimAdapterSource.h"
#include "sim/UnitFirmware.h"
#include "ui_TCteckaRFIDForm.h"
#include "ui_TMainForm.h"
#include "unitlist/UnitTypeRegistry.h"
#include "units/rt37/gui/TCteckaRT37Form.h"
#include "widgets/gui/DpiScaling.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/TProgressForm.h"
#include "widgets/gui/TVlastnostiForm.h"
#include "widgets/gui/WindowGrab.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

#include <cstdio>

namespace vesk {

namespace {

void note(const QString& text) {
    // Qt::endl flushes, so the line appears even if the program stops soon after.
    QTextStream(stderr) << text << Qt::endl;
}

// Picture mode answers every box with its escape button, so nothing waits for a user.
void answerUnattended(QDialog& dialog) {
    // Only message boxes are logged, as title and text; every dialog, box or not, is then
    // rejected.
    if (auto* box = qobject_cast<QMessageBox*>(&dialog))
        note(QStringLiteral("%1: %2").arg(box->windowTitle(), box->text()));
    dialog.reject();
}

} // namespace

Program::Program(const ProgramOptions& options, Clock& clock, DialogRunner runner)
    : options_(options), main_(std::make_unique<TMainForm>(clock)) {
    // An explicit runner wins over picture mode; with neither, the main window's runner is left
    // unchanged.
    if (runner)
        main_->setDialogRunner(std::move(runner));
    else if (!options_.screenshotsDir.isEmpty())
        main_->setDialogRunner(&answerUnattended);
    main_->startAudio();

    // Sources are added in a fixed order: FTDI tty, then libftdi, then user ports (only when
    // --port was given), then the demo.
    AdapterCatalog& catalog = main_->context().catalog;
    catalog.addSource(std::make_unique<FtdiTtyAdapterSource>());
    catalog.addSource(MakeLibftdiAdapterSource());
    if (!options_.ports.empty())
        catalog.addSource(std::make_unique<UserPortSource>(options_.ports));
    if (options_.demo) {
        auto demo = sim::makeDemoAdapterSource(clock);
        // The catalog takes ownership, so only a raw pointer is kept. It is null if the demo
        // source is not a SimAdapterSource.
        demo_ = dynamic_cast<sim::SimAdapterSource*>(demo.get());
        catalog.addSource(std::move(demo));
    }
    ChooseWindowBluetooth(main_->context(), options_.demo, clock);
    hardwareSettings_ = InstallHardwareButtons(*main_);

    // With noset the dpi is nullopt and nothing is rescaled. Only the start-up forms and the
    // settings window are in this list, because createRemainingForms runs after it.
    if (options_.dpi)
        rescaleWindows(main_->startupForms() << hardwareSettings_, *options_.dpi, screenDpi());
    main_->createRemainingForms();
}

Program::~Program() {
    main_.reset();
}

int Program::exec() {
    // The window is shown before start, and the call returns only when the event loop ends, with
    // its exit code.
    main_->show();
    main_->start();
    return QApplication::exec();
}

// Each action is followed by waitUntilIdle, so the link thread's answers are in the windows before
// the next action reads them.
void Program::fillForScreenshots() {
    TMainForm& main = *main_;
    DeviceContext& ctx = main.context();
    LinkWorker& worker = main.worker();
    // One listing for the pictures: nothing is being plugged in that it should wait for.
    ctx.devices.setSettlingWait(false);
    main.show();
    main.start();
    worker.waitUntilIdle();

    const QComboBox& devices = *main.ui()->DeviceSelect;
    // Chooses the first configurator adapter in the list; if none matches, the current selection
    // stays and the search uses it.
    for (int i = 0; i < devices.count(); ++i)
        if (devices.itemText(i).startsWith(adapter::kConfiguratorPrefix)) {
            main.DeviceSelectChange(i);
            worker.waitUntilIdle();
            break;
        }
    main.ProhledatBtnClick();
    worker.waitUntilIdle();

    // A fallback used only with --demo: each simulated unit whose type the registry knows is
    // appended with fresh settings, and unknown types are skipped.
    if (ctx.units.empty() && demo_) {
        note(QStringLiteral("Hledání nenašlo žádné jednotky; seznam je naplněn podle simulované instalace."));
        for (const auto& unit : demo_->installation().units())
            if (const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(unit->type()))
                ctx.units.appendFoundUnit(unit->id(), unit->type()).settings = entry->newSettings();
        main.refreshUnitList();
    }

    // Each unit window is opened on the first unit of its type and filled as a user would fill it;
    // `fill` gets the window and the unit's ID, and the link thread is idle after each step.
    auto openWindow = [&]<class Form>(int type, auto fill) {
        // Only the first unit of the type is used. With no such unit nothing opens, and a window
        // of another class skips fill.
        for (size_t i = 0; i < ctx.units.size(); ++i)
            if (ctx.units[i].type == type) {
                main.ui()->Vypis->setCurrentRow(static_cast<int>(i));
                main.VypisClick();
                worker.waitUntilIdle();
                if (auto* form = dynamic_cast<Form*>(main.unitWindow(type)))
                    fill(*form, ctx.units[i].id);
                return;
            }
    };
    auto step = [&](auto&& action) {
        action();
        worker.waitUntilIdle();
    };
    openWindow.operator()<TRozhraniCteckyForm>(UnitReaderInterface, [&](TRozhraniCteckyForm& form, int id) {
        step([&] { form.ReadButtonClick(); });
        TRozhraniCteckyServisForm& servis = form.servisForm();
        servis.setUnitId(id);
        // The three service tests share one step, so the worker is waited on once, after all
        // three.
        step([&] {
            servis.TestHWBtnClick();
            servis.SerialTest1BtnClick();
            servis.SerialTest2BtnClick();
        });
    });
    openWindow.operator()<TArdelForm>(UnitArdelV1, [&](TArdelForm& form, int) {
        step([&] { form.PrecistButtonClick(); });
        step([&] { form.zaznamyPage().PrecistZaznamyBtnClick(); });
    });
    openWindow.operator()<TCteckaPN512Form>(UnitPN512, [&](TCteckaPN512Form& form, int id) {
        step([&] { form.ReadButtonClick(); });
        TCteckaPN512ServisForm& servis = form.servisForm();
        servis.setUnitId(id);
        step([&] { servis.InitButtonClick(); });
        step([&] { servis.pollPins(); });
    });
    openWindow.operator()<TZL9Form>(UnitZL9,
                                    [&](TZL9Form& form, int) { step([&] { form.ReadButtonClick(); }); });
    openWindow.operator()<TCteckaRFIDForm>(UnitRfidReader, [&](TCteckaRFIDForm& form, int id) {
        // The demo's RFID reader has a password of its own, which its user types in.
        if (demo_)
            if (const sim::UnitFirmware* unit = demo_->installation().unit(id))
                form.ui()->HesloEdit->setText(QString::fromUtf8(unit->password()));
        step([&] { form.ReadButtonClick(); });
    });
    // The RT37 window is opened last: it is the one the main window pictures with.
    openWindow.operator()<TCteckaRT37Form>(
        UnitRT37, [&](TCteckaRT37Form& form, int) { step([&] { form.ReadButtonClick(); }); });

    // The add form is prepared with the lowest unused unit ID and the registry's item list.
    main.addForm().prepare(ctx.units.smallestFreeId(), UnitTypeRegistry::instance().addItems());
    PasswordRequest request;
    request.password = ctx.currentPassword;
    request.showCodeTable = true;
    main.interaction().credentialsForm().prepare(request);
    // The progress form is set part-way for its picture: the main gauge at 4 of 9, with the second
    // gauge hidden.
    Progress& progress = main.interaction().progress();
    progress.setCaption(QStringLiteral("Čtu data"));
    progress.setSecondVisible(false);
    progress.setMaximum(Gauge::Main, 9);
    progress.setPosition(Gauge::Main, 4);
    // Processes pending events so the prepared forms update before they are grabbed.
    QApplication::processEvents();
}

bool Program::takeScreenshots(const QString& directory, QString* error) {
    // Filling first means the unit windows are open and show data when the list below is built.
    fillForScreenshots();
    TMainForm& main = *main_;

    // The choosers are created when they are used; make one of each for its picture.
    TVyberDnuForm days(&main);
    // The choosers live on the stack until this function returns, so they still exist during the
    // grab below.
    days.setDays(0x15);
    TMaskaForm mask(&main);
    mask.setMaskText(QStringLiteral("A5"));
    TVyberZvukuForm sounds(main.audio().api(), &main.interaction(), &main);
    sounds.setSound(21);
    // The Bluetooth search window exists only while an inquiry runs.
    TBTWaitForm bluetoothSearch(&main);
    // Moves the animation from frame 0 to frame 1 before its picture is taken.
    bluetoothSearch.nextFrame();

    QList<QWidget*> windows{&main, &main.addForm(), &main.interaction().progressForm(),
                            &main.interaction().credentialsForm(), main.aboutForm()};
    // Unit windows follow in registration order, each with its secondary windows; types whose
    // window is not open are skipped.
    for (const UnitWindowRegistration& r : unitWindowRegistrations())
        if (UnitWindow* w = main.unitWindow(r.type)) {
            windows << &w->widget();
            for (QWidget* secondary : w->secondaryWindows())
                windows << secondary;
        }
    windows << &days << &mask << &sounds << &bluetoothSearch << hardwareSettings_;
    QStringList pictures;
    const bool saved = grabWindowsToPng(windows, directory, error, &pictures);
    // Paths go to stdout, one per line, only when the whole save reported success.
    if (saved)
        for (const QString& path : pictures)
            QTextStream(stdout) << path << Qt::endl;
    return saved;
}

} // namespace vesk
