/*
 * Drives the whole program on the demo installation with a virtual clock. The first test has it
 * write a PNG of each window and tab page into a temporary folder, then checks the files. The
 * second test checks that a density option scales only the windows that exist at start-up. Every
 * dialog that would wait for a user is rejected by unattended, so neither run blocks. In the first
 * test the program goes out of scope before the files are opened, so the pictures are checked
 * after it has been destroyed.
 */
#include "base/Clock.h"
#include "link/UnitTypes.h"
#include "program/gui/Program.h"
#include "session/DeviceContext.h"
#include "session/gui/UnitWindowRegistry.h"
#include "shell/gui/TMainForm.h"
#include "widgets/gui/DpiScaling.h"

#include "support/QtPrint.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Passed to Program as its dialog runner, so every modal dialog the program opens is rejected at
// once, as if the user had cancelled it.
void unattended(QDialog& dialog) {
    dialog.reject();
}

TEST(Program, ScreenshotsOfEveryWindowOnTheDemoInstallation) {
    QTemporaryDir dir;
    VirtualClock clock;
    ProgramOptions options;
    options.demo = true;
    options.screenshotsDir = dir.path();
    {
        Program program(options, clock, unattended);
        QString error;
        ASSERT_TRUE(program.takeScreenshots(dir.path(), &error)) << error.toStdString();

        // Filled as a user would see it: the configurator chosen, units listed, the RT37 open.
        TMainForm& main = program.mainForm();
        EXPECT_TRUE(
            main.findChild<QComboBox*>("DeviceSelect")->currentText().startsWith("Vesk configurator"));
        EXPECT_GT(main.findChild<QListWidget*>("Vypis")->count(), 0);
        ASSERT_NE(main.unitWindow(UnitRT37), nullptr);
        EXPECT_TRUE(main.unitWindow(UnitRT37)->widget().isVisible());
    }
    // One name per expected picture; tab pages are saved under the window name plus a suffix. A
    // missing file fails the test for that name, and the size limits catch a capture that
    // collapsed to a tiny window.
    for (const char* name : {"TMainForm",
                             "TAddForm",
                             "TProgressForm",
                             "TVlastnostiForm",
                             "TAboutForm",
                             "TCteckaRT37Form",
                             "TArdelForm",
                             "TArdelForm-KartyTab",
                             "TArdelForm-PrikazyTab",
                             "TKartaForm",
                             "TPodsvetleniForm",
                             "TRozhraniCteckyForm",
                             "TRozhraniCteckyServisForm",
                             "TCteckaPN512Form",
                             "TCteckaPN512Form-OteviraniTS",
                             "TCteckaPN512Form-PorovnavaniTS",
                             "TCteckaPN512ServisForm",
                             "TCteckaPN512ServisForm-TestTS",
                             "TZL9Form",
                             "TZL9Form-VstupySheet",
                             "TZL9Form-VystupySheet",
                             "TZL9Form-AkceSheet",
                             "TZL9Form-VolaniSheet",
                             "TCteckaRFIDForm",
                             "TCteckaRFIDForm-OteviraniTS",
                             "TVyberDnuForm",
                             "TMaskaForm",
                             "TVyberZvukuForm",
                             "TBTWaitForm"}) {
        const QString file = dir.filePath(QString::fromLatin1(name) + ".png");
        ASSERT_TRUE(QFileInfo::exists(file)) << name;
        const QImage picture(file);
        EXPECT_GT(picture.width(), 100) << name;
        EXPECT_GT(picture.height(), 50) << name;
    }
}

TEST(Program, DensityOptionRescalesTheFirstWindowsOnly) {
    VirtualClock clock;
    ProgramOptions unscaled;
    unscaled.dpi = std::nullopt; // "noset"
    ProgramOptions doubled;
    // Half the screen density doubles every size, so the main window must come out at twice the
    // unscaled size in both directions.
    doubled.dpi = screenDpi() / 2;

    // Both programs run at the same time on one clock, each with its own options, so the two
    // main-window sizes can be compared directly.
    Program plain(unscaled, clock, unattended);
    Program scaled(doubled, clock, unattended);
    const QSize size = plain.mainForm().size();
    EXPECT_EQ(scaled.mainForm().size(), size * 2);
    ASSERT_NE(plain.mainForm().unitWindow(UnitRT37), nullptr);
    // Created after the rescale, as the program creates its remaining windows.
    EXPECT_EQ(scaled.mainForm().unitWindow(UnitRT37)->widget().size(),
              plain.mainForm().unitWindow(UnitRT37)->widget().size());
}

} // namespace
} // namespace vesk
