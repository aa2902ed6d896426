/*
 * Tests the Bluetooth search window: its fixed look, its nine-frame animation and where it is
 * placed. The inquiry must run off the GUI thread while the window animates, both when called from
 * the GUI and when a link thread uses the runner. The demo search must show the window once and
 * list its units. SlowStack stands in for the radio. WindowWatch samples the window from the GUI
 * event loop, which only works if the loop keeps running during the inquiry.
 */
#include "controllers/DirectLinkPaths.h"
#include "link/AdapterKinds.h"
#include "link/gui/BluetoothInquiryWindow.h"
#include "link/gui/TBTWaitForm.h"
#include "program/gui/BluetoothStartUp.h"
#include "session/DeviceContext.h"
#include "support/GoldenFile.h"
#include "support/ScriptedInteraction.h"
#include "support/gui/WindowDump.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace vesk {
namespace {

// An inquiry that takes a while and reports which thread it ran on.
class SlowStack final : public BluetoothStack {
public:
    std::atomic<int> inquiries{0};
    Qt::HANDLE inquiryThread = nullptr;

    bool radioPresent() override { return true; }
    // Counts each call, records the calling thread, and takes 450 ms before returning a single
    // device.
    std::vector<BtDevice> inquiry(QString& error) override {
        ++inquiries;
        inquiryThread = QThread::currentThreadId();
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
        error.clear();
        BtDevice d;
        d.address = QStringLiteral("00:1A:7D:DA:71:13");
        d.name = QStringLiteral("Vchod");
        d.classOfDevice = 0x1F00;
        return {d};
    }
    // Every connect attempt fails, so only the inquiry path is exercised.
    std::unique_ptr<Transport> connectRfcomm(const QString&, int, QString& error) override {
        error = QStringLiteral("Cannot connect");
        return nullptr;
    }
};

// Looks up the form's child named "PaintBox" and records a failure if it is missing.
QWidget* paintBox(TBTWaitForm& form) {
    QWidget* box = form.findChild<QWidget*>(QStringLiteral("PaintBox"));
    EXPECT_NE(box, nullptr);
    return box;
}

TEST(TBTWaitFormTest, MatchesItsGoldenDump) {
    TBTWaitForm form;
    EXPECT_TRUE(test::matchesGoldenFile(test::dumpWindow(form), "link/gui/golden/TBTWaitForm.txt"));
}

TEST(TBTWaitFormTest, BlueWindowWithNineFrames) {
    TBTWaitForm form;
    EXPECT_EQ(paintBox(form)->minimumSize(), QSize(350, 145));
    EXPECT_EQ(form.palette().color(QPalette::Window).blue(), 0x9C);

    // The frames differ from each other and the ninth is followed by the first.
    form.show();
    QImage previous = paintBox(form)->grab().toImage();
    // Grabs the paint box after each of nine nextFrame calls. Each image must differ from the one
    // before, and after the ninth call the frame index is back at 0.
    for (int i = 1; i <= 9; ++i) {
        form.nextFrame();
        const QImage now = paintBox(form)->grab().toImage();
        EXPECT_NE(now, previous) << i;
        previous = now;
    }
    EXPECT_EQ(form.frame(), 0);
}

TEST(TBTWaitFormTest, CentredOverTheHardwareChoice) {
    QWidget main;
    main.resize(800, 600);
    QComboBox choice(&main);
    choice.setGeometry(300, 40, 200, 24);
    main.show();
    TBTWaitForm form;
    form.placeOver(&choice);
    const QRect area(choice.mapToGlobal(QPoint(0, 0)), choice.size());
    // Frame geometry includes the window decoration. The centres may differ by at most 2 pixels to
    // allow for rounding.
    EXPECT_LE((form.frameGeometry().center() - area.center()).manhattanLength(), 2);
}

// Looks at the search window from the GUI thread's event loop while the inquiry runs.
struct WindowWatch {
    QTimer timer;
    bool visible = false;
    std::set<int> frames;
    // A 20 ms timer on the GUI thread looks for a visible TBTWaitForm among the top-level widgets
    // and records its frame numbers. It only fires if the event loop keeps running during the
    // inquiry.
    WindowWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<TBTWaitForm*>(w); form && form->isVisible()) {
                    visible = true;
                    frames.insert(form->frame());
                }
        });
        timer.start(20);
    }
};

TEST(BluetoothInquiryWindowTest, InquiryRunsOnItsOwnThreadWhileTheWindowAnimates) {
    SlowStack stack;
    QWidget main;
    main.show();
    WindowWatch watch;
    QString error = QStringLiteral("stale");
    // The error starts as "stale", so the test can check that a successful inquiry clears it.
    const std::vector<BtDevice> devices = runBluetoothInquiry(&main, stack, error);
    EXPECT_TRUE(watch.visible);
    EXPECT_GE(watch.frames.size(), 3u); // 450 ms at 100 ms a frame
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "Vchod");
    EXPECT_EQ(error, "");
    // The inquiry must have run on some other thread than the one that called runBluetoothInquiry.
    EXPECT_NE(stack.inquiryThread, QThread::currentThreadId());
    // Nothing of the search window stays behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TBTWaitForm*>(w) && w->isVisible());
}

TEST(BluetoothInquiryWindowTest, RunnerCalledFromTheLinkThreadShowsTheWindowOnTheGuiThread) {
    SlowStack stack;
    QWidget main;
    main.show();
    BluetoothLink::InquiryRunner runner = makeWindowInquiryRunner(&main);
    std::vector<BtDevice> devices;
    WindowWatch watch;
    // The runner is called from a worker thread here, the way a link thread would call it.
    std::unique_ptr<QThread> link(QThread::create([&] {
        QString error;
        devices = runner(stack, error);
    }));
    link->start();
    // The main thread keeps processing events until the worker finishes. Without this, a window
    // shown through the GUI thread could not appear, and the worker could wait for it forever.
    while (!link->isFinished())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    link->wait();
    EXPECT_TRUE(watch.visible);
    EXPECT_EQ(devices.size(), 1u);
    EXPECT_EQ(stack.inquiries, 1);
}

TEST(BluetoothInquiryWindowTest, DemoSearchShowsTheWindowAndListsTheControllers) {
    VirtualClock clock;
    test::ScriptedInteraction ui;
    DeviceContext ctx(clock, ui);
    QWidget main;
    QComboBox choice(&main);
    main.show();
    ChooseWindowBluetooth(ctx, true, clock);
    // The Bluetooth entry appears in the device list only after startBluetooth has run.
    EXPECT_FALSE(ctx.devices.items().contains("Bluetooth")); // not before the start-up looked
    ctx.startBluetooth();
    ASSERT_TRUE(ctx.devices.items().contains("Bluetooth"));
    ctx.devices.DeviceSelectChange(static_cast<int>(ctx.devices.items().indexOf("Bluetooth")));
    ASSERT_EQ(ctx.link.adapterKind(), AdapterBluetooth);
    // The demo's inquiry takes virtual time only: the window is caught as it shows.
    struct ShowCatcher : QObject {
        int shown = 0;
        // Counts Show events of the search form. It returns false, so every event still reaches
        // its target.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && qobject_cast<TBTWaitForm*>(o))
                ++shown;
            return false;
        }
    } catcher;
    qApp->installEventFilter(&catcher);
    // The demo's inquiry only moves virtual time, so WindowWatch could miss the window. The filter
    // catches it at the moment it is shown.
    BluetoothSearch(ctx);
    qApp->removeEventFilter(&catcher);
    EXPECT_EQ(catcher.shown, 1);
    ASSERT_EQ(ctx.units.size(), 2u);
    EXPECT_EQ(ctx.units[0].btAddress, "00:1A:7D:DA:71:13");
    EXPECT_EQ(ctx.units[1].name, "Zadni vchod");
}

} // namespace
} // namespace vesk
