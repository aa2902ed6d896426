#include "session/DeviceContext.h"
#include "session/gui/LinkWorker.h"
#include "program/gui/Program.h"
#include "shell/gui/TMainForm.h"
#include "link/AdapterKinds.h"
#include "base/Clock.h"
#include "link/gui/TBTWaitForm.h"

#include "support/DialogScript.h"
#include "support/FindControl.h"
#include "support/QtPrint.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <set>

namespace vesk {
namespace {

// Counts the search windows that came up and the frames they drew, from the GUI thread's own
// events.
struct SearchWindowCatcher : QObject {
    int shown = 0;
    std::set<int> frames;
    QImage picture;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (auto* form = qobject_cast<TBTWaitForm*>(o)) {
            if (e->type() == QEvent::Show) {
                ++shown;
                picture = form->grab().toImage();
            }
        } else if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("PaintBox")) {
            if (auto* form = qobject_cast<TBTWaitForm*>(static_cast<QWidget*>(o)->window()))
                frames.insert(form->frame());
        }
        return false;
    }
};

// The user's way through the demo, in real time: "Bluetooth" in the hardware choice,
// "Prohledat", then a click on a controller in the list.
TEST(BluetoothWindowFlow, SearchListsTheControllersAndAClickConnects) {
    Clock& clock = SystemClock::instance();
    test::DialogScript dialogs;
    ProgramOptions options;
    options.demo = true;
    Program program(options, clock, dialogs.runner());
    TMainForm& main = program.mainForm();
    DeviceContext& ctx = main.context();
    ctx.devices.setSettlingWait(false);
    main.show();
    main.start();
    ASSERT_TRUE(main.worker().waitUntilIdle());

    auto* choice = test::find<QComboBox>(main, "DeviceSelect");
    const int item = choice->findText(QStringLiteral("Bluetooth"));
    ASSERT_GE(item, 0) << "the demo's radio is listed";
    choice->setCurrentIndex(item);
    main.DeviceSelectChange(item);
    ASSERT_TRUE(main.worker().waitUntilIdle());
    ASSERT_EQ(ctx.link.adapterKind(), AdapterBluetooth);

    SearchWindowCatcher catcher;
    qApp->installEventFilter(&catcher);
    test::find<QPushButton>(main, "ProhledatBtn")->click();
    ASSERT_TRUE(main.worker().waitUntilIdle(60000));
    qApp->removeEventFilter(&catcher);
    EXPECT_EQ(catcher.shown, 1);
    EXPECT_EQ(catcher.picture.size(), QSize(366, 161));
    EXPECT_GE(catcher.frames.size(), 5u) << "the demo's inquiry takes 1.28 s at 100 ms a frame";

    // Listed by address and name; the telephone and the headset of the demo are not.
    auto* list = test::find<QListWidget>(main, "Vypis");
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    EXPECT_EQ(lines, (QStringList{"00:1A:7D:DA:71:13 Hlavni vstup", "00:1A:7D:DA:71:2C Zadni vchod"}))
        << dialogs.boxes.join(" | ").toStdString();
    EXPECT_FALSE(ctx.bluetooth.connected()); // the search leaves no socket open

    list->setCurrentRow(1);
    main.VypisClick();
    ASSERT_TRUE(main.worker().waitUntilIdle());
    ASSERT_TRUE(ctx.bluetooth.connected()) << dialogs.boxes.join(" | ").toStdString();
    EXPECT_EQ(ctx.bluetooth.binding()->address(), "00:1A:7D:DA:71:2C");
    EXPECT_EQ(ctx.link.adapterKind(), AdapterBluetooth);
}

} // namespace
} // namespace vesk
