/*
 * Opens the records page of one controller window through the main window, with a demo adapter
 * source behind it. It then reads six records from the unit, saves them to a CSV file and loads
 * that file again. ZaznamyWindow does all of its setup in its constructor. It installs the dialog
 * runners first, then refreshes the device list, selects the first device, runs a search and picks
 * the unit from the list. It calls idle() after each step because the work runs on a worker.
 */
#include "controllers/gui/ZaznamyPage.h"
#include "controllers/ardel1/gui/TArdelForm.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "shell/gui/TMainForm.h"
#include "sim/SimAdapterSource.h"
#include "support/DialogScript.h"

#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The fixture looks this id up in the unit list after the search; if it is missing, list row 0 is
// selected instead.
constexpr int kZaznamySklad = 2; // the demo's version 1 controller

struct ZaznamyWindow {
    VirtualClock clock;
    test::DialogScript dialogs;
    TMainForm main{clock};
    TArdelForm* form = nullptr;

    ZaznamyWindow() {
        main.setDialogRunner(dialogs.runner());
        main.createRemainingForms();
        form = dynamic_cast<TArdelForm*>(main.unitWindow(UnitArdelV1));
        form->setDialogRunner(dialogs.runner());
        form->zaznamyPage().setDialogRunner(dialogs.runner());
        main.context().catalog.addSource(sim::makeDemoAdapterSource(clock));
        main.DeviceListTimerTimer();
        idle();
        main.DeviceSelectChange(0);
        idle();
        main.ProhledatBtnClick();
        idle();
        // Drops the boxes raised during setup, so the empty-boxes check after reading sees only
        // what the read itself raised.
        dialogs.boxes.clear();
        const auto row = main.context().units.findId(kZaznamySklad);
        main.findChild<QListWidget*>("Vypis")->setCurrentRow(static_cast<int>(row.value_or(0)));
        main.VypisClick();
        idle();
    }
    // The destructor body runs before any member is destroyed, so the worker is drained while the
    // forms and the main window still exist.
    ~ZaznamyWindow() { idle(); }
    void idle() { main.worker().waitUntilIdle(); }
    ZaznamyPage& page() { return form->zaznamyPage(); }
    // Collects the text of column c from every grid row, top to bottom; it expects an item in each
    // cell.
    QStringList column(int c) {
        QStringList out;
        const QTableWidget& g = page().grid();
        for (int r = 0; r < g.rowCount(); ++r)
            out << g.item(r, c)->text();
        return out;
    }
    void answerFiles(const QString& path) {
        // Takes effect for the next dialogs the script runs: a file dialog gets the path and is
        // accepted, and any other dialog is rejected.
        dialogs.other = [path](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(path);
                QMetaObject::invokeMethod(files, "accept");
            } else {
                dialog.reject();
            }
        };
    }
};

TEST(ZaznamyPage, ReadSaveAndOpenTheVersion1Log) {
    ZaznamyWindow w;
    ZaznamyPage& page = w.page();
    EXPECT_EQ(page.grid().columnCount(), 4);
    EXPECT_EQ(page.grid().horizontalHeaderItem(3)->text(), QStringLiteral("Jméno"));
    ASSERT_NE(w.form->findChild<QPushButton*>("PrecistZaznamyBtn"), nullptr);
    ASSERT_NE(w.form->findChild<QPushButton*>("SaveButton1"), nullptr);

    page.readButton().click();
    w.idle();
    ASSERT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join(u'|').toStdString();
    ASSERT_EQ(page.grid().rowCount(), 6);
    EXPECT_EQ(w.column(1).first(), QStringLiteral("Start systému"));
    EXPECT_EQ(w.column(3)[1], QStringLiteral("Novak Jan"));
    EXPECT_EQ(w.main.context().units[*w.main.context().units.findId(kZaznamySklad)].records.size(), 6u);

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("log.csv"));
    w.answerFiles(csv);
    // Save and open both get the same path from the handler, so the open reads exactly what the
    // save wrote.
    page.saveButton().click();
    const std::vector<AccessRow> shown = page.rows();
    page.openButton().click();
    EXPECT_EQ(page.rows(), shown) << "no title row comes back as data";
}

} // namespace
} // namespace vesk
