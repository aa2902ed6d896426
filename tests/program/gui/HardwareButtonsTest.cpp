/*
 * Drives the demo program's main window with the configurator selected. Pressing the hardware
 * settings button must show the configurator's settings with the device-list timer paused.
 * Triggering the firmware menu item with no firmware files must show one message and leave the
 * window usable. The fixture builds the program, waits for the worker to go idle and selects the
 * configurator, and DialogScript answers the dialogs.
 */
#include "session/DeviceContext.h"
#include "session/gui/LinkWorker.h"
#include "program/gui/Program.h"
#include "shell/gui/TMainForm.h"
#include "link/AdapterKinds.h"
#include "base/Clock.h"

#include "support/DialogScript.h"
#include "support/FindControl.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The demo program with its configurator chosen, as after step 2 of the main window.
class HardwareButtonsTest : public ::testing::Test {
protected:
    // Members are built in their declared order. So clock and script exist before program gets
    // them, and main can then be bound to the program's main form. Settling waits are turned off,
    // and the worker is awaited after start and after the selection, so the tests begin from an
    // idle state.
    HardwareButtonsTest() : program(demoOptions(), clock, script.runner()), main(program.mainForm()) {
        main.context().devices.setSettlingWait(false);
        main.start();
        main.worker().waitUntilIdle();
        const QComboBox& select = *test::find<QComboBox>(main, "DeviceSelect");
        // Picks the list entry by its configurator prefix rather than by position.
        for (int i = 0; i < select.count(); ++i)
            if (select.itemText(i).startsWith(adapter::kConfiguratorPrefix))
                main.DeviceSelectChange(i);
        main.worker().waitUntilIdle();
    }

    static ProgramOptions demoOptions() {
        ProgramOptions options;
        options.demo = true;
        return options;
    }

    VirtualClock clock;
    test::DialogScript script;
    Program program;
    TMainForm& main;
};

TEST_F(HardwareButtonsTest, SettingsButtonShowsTheConfiguratorsSettingWithTheListAtRest) {
    ASSERT_TRUE(
        test::find<QComboBox>(main, "DeviceSelect")->currentText().startsWith("Vesk configurator v2"));
    int shown = 0;
    script.other = [&](QDialog& dialog) {
        auto* settings = dialog.findChild<QDoubleSpinBox*>("RefEdit");
        ASSERT_NE(settings, nullptr) << dialog.objectName().toStdString();
        ++shown;
        // While the settings dialog is open, the device list timer must be stopped. After it
        // closes, the check at the end expects the timer running again.
        EXPECT_FALSE(main.context().devices.timerEnabled());
        EXPECT_GT(settings->value(), 0.0);
        dialog.reject();
    };
    test::find<QPushButton>(main, "NastaveniHWBtn")->click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(main.context().devices.timerEnabled());
    EXPECT_TRUE(script.boxes.isEmpty()) << script.boxes.join('|').toStdString();
}

TEST_F(HardwareButtonsTest, FirmwareButtonWithoutFirmwareFilesSaysWhereTheyBelong) {
    QTemporaryDir empty;
    const QString previous = QDir::currentPath();
    // With an empty directory as the current directory, no firmware files are found. The old
    // directory is put back before the ASSERT, so a failure cannot leave it changed for later
    // tests.
    QDir::setCurrent(empty.path());
    test::find<QAction>(main, "FirmwareMI")->trigger();
    main.worker().waitUntilIdle();
    QDir::setCurrent(previous);
    ASSERT_EQ(script.boxes.size(), 1);
    EXPECT_TRUE(script.boxes[0].startsWith("V adresáři firmware musí být firmware pro vybranou jednotku."))
        << script.boxes[0].toStdString();
    EXPECT_TRUE(main.isEnabled());
}

} // namespace
} // namespace vesk
