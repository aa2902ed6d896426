/*
 * Drives the RT37 settings window as the main window creates it. Dialogs are scripted and a
 * virtual clock is used. Tests fill the unit list, click a list row to load the selected unit's
 * record into the controls, and then press the window's buttons. They cover showing and taking a
 * record, field validation order, the unit checks that close the window, and the .Ctecka file
 * format. The last tests run against the simulated demo bus: existence query, writing and reading
 * back, and moving a unit by HW-ID. Waiting for the main window's worker after each click lets
 * queued bus operations finish before checking.
 */
#include "session/DeviceContext.h"
#include "base/IniFile.h"
#include "unitlist/UnitTypeRegistry.h"
#include "session/gui/LinkWorker.h"
#include "shell/gui/TMainForm.h"
#include "base/Clock.h"
#include "link/UnitTypes.h"
#include "sim/Demo.h"
#include "sim/Installation.h"
#include "sim/SimAdapterSource.h"
#include "units/rt37/Rt37Fields.h"
#include "units/rt37/gui/TCteckaRT37Form.h"
#include "widgets/gui/TFloatRangeEdit.h"
#include "widgets/gui/TRangeEdit.h"

#include "support/DialogScript.h"
#include "support/FindControl.h"
#include "support/GoldenFile.h"
#include "support/QtPrint.h"
#include "support/gui/WindowDump.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The RT37 window's controls that the tests reach for.
struct Rt37Controls {
    // Looks each control up once by objectName; the pointers belong to the form and stay valid
    // while the Rt37Window lives.
    explicit Rt37Controls(QWidget& w)
        : IDEdit(test::find<TRangeEdit>(w, "IDEdit")),
          TargetIDEdit(test::find<TRangeEdit>(w, "TargetIDEdit")),
          CasZakmituEdit(test::find<TRangeEdit>(w, "CasZakmituEdit")),
          sndAutoOpenEdit(test::find<TRangeEdit>(w, "sndAutoOpenEdit")),
          sndOpenEdit(test::find<TRangeEdit>(w, "sndOpenEdit")),
          AutoOpenEdit(test::find<TFloatRangeEdit>(w, "AutoOpenEdit")),
          CasReleEdit(test::find<TFloatRangeEdit>(w, "CasReleEdit")),
          AjeVstupCB(test::find<QCheckBox>(w, "AjeVstupCB")),
          BjeVstupCB(test::find<QCheckBox>(w, "BjeVstupCB")),
          AutoOpenACB(test::find<QCheckBox>(w, "AutoOpenACB")),
          AutoOpenBCB(test::find<QCheckBox>(w, "AutoOpenBCB")),
          GlobalniKartaCB(test::find<QCheckBox>(w, "GlobalniKartaCB")),
          ZmenitButton(test::find<QPushButton>(w, "ZmenitButton")),
          ReadButton(test::find<QPushButton>(w, "ReadButton")),
          WriteButton(test::find<QPushButton>(w, "WriteButton")),
          ExistButton(test::find<QPushButton>(w, "ExistButton")),
          HWIDButton(test::find<QPushButton>(w, "HWIDButton")),
          OpenButton(test::find<QPushButton>(w, "OpenButton")),
          SaveButton(test::find<QPushButton>(w, "SaveButton")),
          ServisButton(test::find<QPushButton>(w, "ServisButton")),
          DefaultLEDCB(test::find<QComboBox>(w, "DefaultLEDCB")) {}
    TRangeEdit *IDEdit, *TargetIDEdit, *CasZakmituEdit, *sndAutoOpenEdit, *sndOpenEdit;
    TFloatRangeEdit *AutoOpenEdit, *CasReleEdit;
    QCheckBox *AjeVstupCB, *BjeVstupCB, *AutoOpenACB, *AutoOpenBCB, *GlobalniKartaCB;
    QPushButton *ZmenitButton, *ReadButton, *WriteButton, *ExistButton, *HWIDButton, *OpenButton, *SaveButton,
        *ServisButton;
    QComboBox* DefaultLEDCB;
};

// The RT37 window as the program has it: created by the main window, showing the selected unit.
struct Rt37Window {
    // Declaration order matters: clock and dialogs are built before main, which takes the clock,
    // and units is bound to main's context after main exists.
    VirtualClock clock;
    test::DialogScript dialogs;
    TMainForm main{clock};
    UnitList& units = main.context().units;
    TCteckaRT37Form* form = nullptr;
    std::unique_ptr<Rt37Controls> ui;

    // The dialog runner is set on main before the remaining forms are created, then again on the
    // form itself, so every message box goes to the script.
    Rt37Window() {
        main.setDialogRunner(dialogs.runner());
        main.createRemainingForms();
        form = dynamic_cast<TCteckaRT37Form*>(main.unitWindow(UnitRT37));
        ui = std::make_unique<Rt37Controls>(*form);
        form->setDialogRunner(dialogs.runner());
    }
    // Waits for the worker so no queued operation runs once the members are destroyed.
    ~Rt37Window() { main.worker().waitUntilIdle(); }

    TSeznamZarizeni& addRt37(int id) {
        TSeznamZarizeni& unit = units.appendFoundUnit(id, UnitRT37);
        // Fresh default settings are attached, like a unit that has been read, and the list widget
        // is refreshed so the new row exists.
        unit.settings = UnitTypeRegistry::instance().find(UnitRT37)->newSettings();
        main.refreshUnitList();
        return unit;
    }
    TCteckaRT37& record(size_t index) { return *units[index].settingsAs<TCteckaRT37>(); }
    // Selects the row and calls the click handler directly, then waits for whatever the click
    // queued on the worker.
    void open(int row) {
        main.findChild<QListWidget*>("Vypis")->setCurrentRow(row);
        main.VypisClick();
        main.worker().waitUntilIdle();
    }
};

// Captions, ranges, items and the ".Ctecka" keys (the objectNames) as the form has them.
TEST(TCteckaRT37Form, MatchesItsGoldenDump) {
    Rt37Window w;
    EXPECT_TRUE(test::matchesGoldenFile(test::dumpWindow(*w.form, {.fileKeys = true}),
                                        "units/rt37/gui/golden/TCteckaRT37Form.txt"));
}

TEST(TCteckaRT37Form, ShowAndTakeTheRecord) {
    Rt37Window w;
    w.addRt37(14);
    TCteckaRT37& r = w.record(0);
    r = {};
    r.TargetID = 3;
    r.CasZakmitu = 80;
    r.Config1 = Rt37AIsInput | Rt37AutoOpenB | Rt37GlobalCard;
    r.AutoOpen = 25;
    r.CasRele = 255;
    r.sndAutoOpen = 1;
    r.sndOpen = 2;
    r.DefaultLED = 5;
    w.open(0);
    // Stored tenths show with a point: AutoOpen 25 gives "2.5" and CasRele 255 gives "25.5";
    // DefaultLED 5 shows as its item's text.
    EXPECT_EQ(w.ui->AutoOpenEdit->text(), "2.5");
    EXPECT_EQ(w.ui->CasReleEdit->text(), "25.5");
    EXPECT_EQ(w.ui->DefaultLEDCB->currentText(), QStringLiteral("Zelená+Červená"));
    // Each Config1 flag bit drives its own check box; BIsInput was not set.
    EXPECT_TRUE(w.ui->AjeVstupCB->isChecked());
    EXPECT_FALSE(w.ui->BjeVstupCB->isChecked());
    EXPECT_TRUE(w.ui->AutoOpenBCB->isChecked());
    EXPECT_TRUE(w.ui->GlobalniKartaCB->isChecked());

    const TCteckaRT37 shown = r;
    // The record is cleared before "Změnit" so a match proves the values come back from the
    // controls.
    r = {};
    w.ui->ZmenitButton->click();
    EXPECT_TRUE(w.form->changed());
    EXPECT_EQ(w.record(0), shown);
    EXPECT_TRUE(w.dialogs.boxes.isEmpty());

    // A new ID reaches the unit and the list, whose selection stays.
    w.ui->IDEdit->setText("21");
    w.ui->BjeVstupCB->setChecked(true);
    w.ui->ZmenitButton->click();
    // The new ID from IDEdit is written to the list entry.
    EXPECT_EQ(w.units[0].id, 21);
    EXPECT_EQ(w.record(0).Config1, shown.Config1 | Rt37BIsInput);
    // The list line is rebuilt with the new ID while row 0 stays selected.
    EXPECT_EQ(w.main.findChild<QListWidget*>("Vypis")->item(0)->text(), QStringLiteral("21 Čtečka RT37"));
    EXPECT_EQ(w.main.selectedUnit(), std::optional<size_t>(0));
}

TEST(TCteckaRT37Form, DefaultLedTypedInHex) {
    Rt37Window w;
    w.addRt37(14);
    w.open(0);
    // Typed hex "1F" is stored as 31.
    w.ui->DefaultLEDCB->setEditText("1F");
    w.ui->ZmenitButton->click();
    EXPECT_EQ(w.record(0).DefaultLED, 31);

    w.form->ShowRt37Record(w.record(0));
    EXPECT_EQ(w.ui->DefaultLEDCB->currentText(), "1F");
    // 31 matches no item, so the value is shown as text with no item selected.
    EXPECT_EQ(w.ui->DefaultLEDCB->currentIndex(), -1);

    // An item's own text over a typed value: the item counts.
    w.ui->DefaultLEDCB->setCurrentIndex(7);
    w.ui->ZmenitButton->click();
    // Selecting item 7 stores 7, so an item's index is its LED value.
    EXPECT_EQ(w.record(0).DefaultLED, 7);
}

TEST(TCteckaRT37Form, ValidationStopsAtTheFirstBadControl) {
    const struct {
        const char* control;
        const char* text;
        const char* message;
    } cases[] = {
        {"IDEdit", "255", "Chybně zadané ID (1-254)"},
        {"IDEdit", "0", "Chybně zadané ID (1-254)"},
        {"IDEdit", "x", "Chybně zadané ID (1-254)"},
        {"TargetIDEdit", "256", "Chyba - Oznamovat (0-255)"},
        {"CasZakmituEdit", "0", "Chyba - Čas zákmitů vstupů (1-255)"},
        {"AutoOpenEdit", "25.6", "Chyba - Automatické otevření (0.0-25.5)"},
        {"CasReleEdit", "1,5", "Chyba - Čas relé (0.0-25.5)"},
        {"sndAutoOpenEdit", "-1", "Chyba - Zvuk auto otevření (0-255)"},
        {"sndOpenEdit", "300", "Chyba - Zvuk otevření (0-255)"},
        {"DefaultLEDCB", "100", "Chybně zadaná výchozí LED (0-255)"},
        {"DefaultLEDCB", "1G", "Chybně zadaná výchozí LED (0-255)"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh window with a shown form so focus can be checked.
        Rt37Window w;
        w.addRt37(14);
        w.open(0);
        w.form->show();
        const TCteckaRT37 before = w.record(0);
        QWidget* control = w.form->findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setEditText(QString::fromUtf8(c.text));
        else
            static_cast<QLineEdit*>(control)->setText(QString::fromUtf8(c.text));
        // The LED comes last: bad as well, it must never be reached.
        if (c.control != QStringLiteral("DefaultLEDCB"))
            w.ui->DefaultLEDCB->setEditText("ZZ");
        w.ui->ZmenitButton->click();
        // Exactly one message appears, the one for the control under test.
        EXPECT_EQ(w.dialogs.boxes, QStringList{QString::fromUtf8(c.message)}) << c.control << " " << c.text;
        EXPECT_FALSE(w.form->changed());
        // A refused change leaves the record, the ID and changed() untouched.
        EXPECT_EQ(w.record(0), before) << c.control;
        EXPECT_EQ(w.units[0].id, 14) << c.control;
        QWidget* focused = w.form->focusWidget();
        // For the combo box, focus may land on its inner line edit, which is a child.
        EXPECT_TRUE(focused == control || control->isAncestorOf(focused)) << c.control;
    }
}

TEST(TCteckaRT37Form, UnitChecksCloseTheWindow) {
    Rt37Window w;
    w.addRt37(14);
    w.units.appendFoundUnit(2, UnitArdelV1);
    w.main.refreshUnitList();
    w.open(0);
    w.form->show();
    // Clearing the selection makes the unit check fail on the next "Změnit".
    w.main.findChild<QListWidget*>("Vypis")->setCurrentRow(-1);
    w.ui->ZmenitButton->click();
    EXPECT_EQ(w.dialogs.boxes,
              QStringList{QStringLiteral("Došlo k neočekávané chybě:MainListBox ztratil vybranou položku")});
    // A failed unit check shows the message and hides the window.
    EXPECT_FALSE(w.form->isVisible());

    w.form->show();
    // Row 1 is the Ardel entry, so the type check fails.
    w.main.findChild<QListWidget*>("Vypis")->setCurrentRow(1);
    w.ui->ZmenitButton->click();
    EXPECT_EQ(w.dialogs.boxes.last(),
              QStringLiteral("Došlo k neočekávané chybě:Ztráta pointeru nebo neplatný typ"));
    EXPECT_FALSE(w.form->isVisible());
    // The Ardel entry's ID is left alone.
    EXPECT_EQ(w.units[1].id, 2);
}

TEST(TCteckaRT37Form, CteckaFileRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("vchod.Ctecka");
    Rt37Window w;
    w.addRt37(14);
    w.open(0);
    w.ui->TargetIDEdit->setText("9");
    w.ui->AutoOpenEdit->setText("1.5");
    w.ui->DefaultLEDCB->setEditText("1F");
    w.ui->GlobalniKartaCB->setChecked(true);
    // The scripted file dialog selects the temporary path and accepts, standing in for the user.
    w.dialogs.other = [&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        files.selectFile(path);
        QMetaObject::invokeMethod(&files, "accept");
    };
    w.ui->SaveButton->click();

    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    // One section, keyed by control objectNames; IDEdit is never saved.
    EXPECT_EQ(ini.sections(), QStringList{"Konfigurace"});
    EXPECT_FALSE(ini.valueExists("Konfigurace", "IDEdit"));
    EXPECT_EQ(ini.readString("Konfigurace", "TargetIDEdit"), "9");
    // The LED is saved as the text typed, not as the number.
    EXPECT_EQ(ini.readString("Konfigurace", "DefaultLEDCB"), "1F");
    EXPECT_TRUE(ini.readBool("Konfigurace", "GlobalniKartaCB", false));

    // Controls are reset to defaults so the load must refill them.
    w.form->ShowRt37Record(TCteckaRT37{});
    w.ui->IDEdit->setText("33");
    w.ui->OpenButton->click();
    EXPECT_EQ(w.ui->TargetIDEdit->text(), "9");
    EXPECT_EQ(w.ui->AutoOpenEdit->text(), "1.5");
    EXPECT_EQ(w.ui->DefaultLEDCB->currentText(), "1F");
    EXPECT_TRUE(w.ui->GlobalniKartaCB->isChecked());
    EXPECT_EQ(w.ui->IDEdit->text(), "33"); // the ID is never taken from a file
    // Loading alone does not touch the unit.
    EXPECT_EQ(w.record(0), TCteckaRT37{});
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();
}

// The window file's keys are the controls the field table names, one per setting or flag bit.
TEST(TCteckaRT37Form, CteckaKeysAreTheFieldTablesControls) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keys.Ctecka");
    Rt37Window w;
    // Saving works from a fresh window with no unit selected.
    ASSERT_TRUE(w.form->saveToFile(path));
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    QStringList controls;
    // Each field contributes its control, if it has one, plus one control per flag bit; both lists
    // are sorted so only the set is compared.
    for (const auto& f : Rt37Fields().fields()) {
        if (!f.control.isEmpty())
            controls << f.control;
        for (const FieldBit& b : f.bits)
            controls << b.control;
    }
    QStringList keys = ini.keys("Konfigurace");
    keys.sort();
    controls.sort();
    EXPECT_EQ(keys, controls);
}

TEST(TCteckaRT37Form, ExistAsksTheUnitOnTheDemoBus) {
    Rt37Window w;
    // The demo source is added, the device list timer fills the adapters, and index 0 selects the
    // first adapter before any bus work.
    w.main.context().catalog.addSource(sim::makeDemoAdapterSource(w.clock));
    w.main.DeviceListTimerTimer();
    w.main.worker().waitUntilIdle();
    w.main.DeviceSelectChange(0);
    w.main.worker().waitUntilIdle();
    w.addRt37(14);
    w.open(0);
    w.ui->ExistButton->click();
    w.main.worker().waitUntilIdle();
    ASSERT_EQ(w.dialogs.boxes.size(), 1);
    // The answer starts with the type name and a version line; the version text itself is not
    // checked.
    EXPECT_TRUE(w.dialogs.boxes[0].startsWith(QStringLiteral("Zařízení typu Čtečka RT37\r\nVerze: ")))
        << w.dialogs.boxes[0].toStdString();
}

// The whole road on the demo installation: search, click the RT37, change a value, write it, read
// it back.
TEST(TCteckaRT37Form, WriteAndReadBackOnTheDemoInstallation) {
    Rt37Window w;
    w.main.context().catalog.addSource(sim::makeDemoAdapterSource(w.clock));
    w.main.DeviceListTimerTimer();
    w.main.worker().waitUntilIdle();
    w.main.DeviceSelectChange(0);
    w.main.worker().waitUntilIdle();
    w.main.ProhledatBtnClick();
    w.main.worker().waitUntilIdle();
    // Exactly the handled units (the demo's relay unit at 20 is not one of them).
    std::vector<int> ids;
    for (const TSeznamZarizeni& unit : w.units)
        ids.push_back(unit.id);
    // The search lists only these IDs in this order.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 5, 7, 9, 10, 12, 14}));
    EXPECT_FALSE(w.dialogs.boxes.contains(QStringLiteral("Tato funkce zatím není k dispozici.")));
    // Boxes from the search are dropped so the later checks see only the write and read.
    w.dialogs.boxes.clear(); // what the search said about the types not read yet

    std::optional<int> row;
    // The last RT37 in the list is taken.
    for (size_t i = 0; i < w.units.size(); ++i)
        if (w.units[i].type == UnitRT37)
            row = static_cast<int>(i);
    ASSERT_TRUE(row) << "the search did not list the RT37";
    w.open(*row);
    w.ui->sndOpenEdit->setText("11");
    // "3.5" is stored as 35 tenths and must read back the same way.
    w.ui->CasReleEdit->setText("3.5");
    w.ui->WriteButton->click();
    w.main.worker().waitUntilIdle();
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();

    // The unit restarts after the write; the user reads a moment later.
    w.main.runOperation(nullptr, [](DeviceContext& ctx) { ctx.clock.sleepMs(1000); });
    w.main.worker().waitUntilIdle();
    // Controls are reset so the read has to fill them again.
    w.form->ShowRt37Record(TCteckaRT37{});
    w.ui->ReadButton->click();
    w.main.worker().waitUntilIdle();
    EXPECT_EQ(w.ui->sndOpenEdit->text(), "11");
    EXPECT_EQ(w.ui->CasReleEdit->text(), "3.5");
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();
}

// "HW-ID" on the demo bus: the RT37 with its programming jumper set takes the ID of IDEdit, the user
// takes it into the list, and "Změnit" follows.
TEST(TCteckaRT37Form, HwIdMovesTheUnitWithItsJumperSet) {
    Rt37Window w;
    auto source = sim::makeDemoAdapterSource(w.clock);
    sim::Installation& installation = static_cast<sim::SimAdapterSource*>(source.get())->installation();
    // The simulated unit at 14 has its jumper set before the source is handed to the catalog.
    installation.unit(14)->setJumper(true);
    w.main.context().catalog.addSource(std::move(source));
    w.main.DeviceListTimerTimer();
    w.main.worker().waitUntilIdle();
    w.main.DeviceSelectChange(0);
    w.main.worker().waitUntilIdle();
    w.addRt37(14);
    w.open(0);

    w.ui->IDEdit->setText("0");
    w.ui->HWIDButton->click();
    w.main.worker().waitUntilIdle();
    // HW-ID refuses 0 with the range message, and the bus is not touched.
    EXPECT_EQ(w.dialogs.boxes, QStringList{QStringLiteral("Nové ID smí být v rozsahu 0-254!")});

    w.dialogs.boxes.clear();
    // The scripted Yes answers the question of adding the new ID to the list.
    w.dialogs.answers = {QMessageBox::Yes};
    w.ui->IDEdit->setText("16");
    w.ui->HWIDButton->click();
    w.main.worker().waitUntilIdle();
    EXPECT_EQ(w.dialogs.boxes,
              QStringList{QStringLiteral("Nové ID úspěšně zavedeno\r\nChcete ho přidat do seznamu?")});
    ASSERT_NE(installation.unit(16), nullptr);
    EXPECT_EQ(installation.unit(14), nullptr);
    // The existing entry takes the new ID instead of a second entry being appended.
    EXPECT_EQ(w.units[0].id, 16); // the entry moved with the unit
    EXPECT_EQ(w.units.size(), 1u);
    EXPECT_TRUE(w.form->changed()); // and "Změnit" followed
}

} // namespace
} // namespace vesk
