/*
 * Drives the reader-interface configuration window and its service window through the main window,
 * with every dialog captured by a test::DialogScript instead of being shown. InterfaceWindow
 * builds the main form on a VirtualClock and finds the reader-interface form through the main
 * window. It can then either add bare list entries or attach the simulated demo installation and
 * search it the way the main window does. Tests set controls, click buttons, and wait for the main
 * window's worker to go idle. They then check the unit record, the list entry, the captured
 * message boxes, the saved settings file, or the simulated firmware's state.
 */
#include "base/Clock.h"
#include "base/IniFile.h"
#include "link/UnitTypes.h"
#include "readers/readerinterface/gui/TRozhraniCteckyForm.h"
#include "readers/readerinterface/gui/TRozhraniCteckyServisForm.h"
#include "session/DeviceContext.h"
#include "session/gui/LinkWorker.h"
#include "shell/gui/TMainForm.h"
#include "sim/Demo.h"
#include "sim/Installation.h"
#include "sim/ReaderInterfaceFirmware.h"
#include "sim/SimAdapterSource.h"
#include "unitlist/UnitTypeRegistry.h"
#include "widgets/gui/TFloatRangeEdit.h"
#include "widgets/gui/TRangeEdit.h"

#include "support/DialogScript.h"
#include "support/FindControl.h"
#include "support/GoldenFile.h"
#include "support/QtPrint.h"
#include "support/gui/WindowDump.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The reader-interface window's controls that the tests reach for.
struct InterfaceControls {
    // Each pointer is looked up by object name on the given window, so renaming a control in the
    // form breaks these tests.
    explicit InterfaceControls(QWidget& w)
        : IDEdit(test::find<TRangeEdit>(w, "IDEdit")),
          TargetIDEdit(test::find<TRangeEdit>(w, "TargetIDEdit")),
          BitRateEdit(test::find<TRangeEdit>(w, "BitRateEdit")),
          AutoOpenEdit(test::find<TFloatRangeEdit>(w, "AutoOpenEdit")),
          CasReleEdit(test::find<TFloatRangeEdit>(w, "CasReleEdit")),
          CasLedEdit(test::find<TFloatRangeEdit>(w, "CasLedEdit")),
          HesloEdit(test::find<QLineEdit>(w, "HesloEdit")), PopisEdit(test::find<QLineEdit>(w, "PopisEdit")),
          UsporadaniEdit(test::find<QLineEdit>(w, "UsporadaniEdit")),
          TypCteckyCB(test::find<QComboBox>(w, "TypCteckyCB")),
          DefaultLEDCB(test::find<QComboBox>(w, "DefaultLEDCB")),
          ZpravaZJednotkyCB(test::find<QComboBox>(w, "ZpravaZJednotkyCB")),
          PConfigCB(test::find<QComboBox>(w, "PConfigCB")), NahradaCB(test::find<QComboBox>(w, "NahradaCB")),
          ZmenaReleCB(test::find<QCheckBox>(w, "ZmenaReleCB")),
          InvertTxD1CB(test::find<QCheckBox>(w, "InvertTxD1CB")),
          InvertRxD0CB(test::find<QCheckBox>(w, "InvertRxD0CB")),
          OpenButton(test::find<QPushButton>(w, "OpenButton")),
          SaveButton(test::find<QPushButton>(w, "SaveButton")),
          ReadButton(test::find<QPushButton>(w, "ReadButton")),
          WriteButton(test::find<QPushButton>(w, "WriteButton")),
          ZmenitButton(test::find<QPushButton>(w, "ZmenitButton")),
          HWIDButton(test::find<QPushButton>(w, "HWIDButton")),
          BitBtn2(test::find<QPushButton>(w, "BitBtn2")) {}
    // These point into the form's widget tree, which the form owns. They stay usable only while
    // the InterfaceWindow that made them lives.
    TRangeEdit *IDEdit, *TargetIDEdit, *BitRateEdit;
    TFloatRangeEdit *AutoOpenEdit, *CasReleEdit, *CasLedEdit;
    QLineEdit *HesloEdit, *PopisEdit, *UsporadaniEdit;
    QComboBox *TypCteckyCB, *DefaultLEDCB, *ZpravaZJednotkyCB, *PConfigCB, *NahradaCB;
    QCheckBox *ZmenaReleCB, *InvertTxD1CB, *InvertRxD0CB;
    QPushButton *OpenButton, *SaveButton, *ReadButton, *WriteButton, *ZmenitButton, *HWIDButton, *BitBtn2;
};

// The service window's controls, looked up by object name like those of the main reader-interface
// window.
struct ServisControls {
    explicit ServisControls(QWidget& w)
        : VysledekTestuLabel(test::find<QLabel>(w, "VysledekTestuLabel")),
          Test1Label(test::find<QLabel>(w, "Test1Label")), Test2Label(test::find<QLabel>(w, "Test2Label")),
          TestHWBtn(test::find<QPushButton>(w, "TestHWBtn")),
          SerialTest1Btn(test::find<QPushButton>(w, "SerialTest1Btn")),
          SerialTest2Btn(test::find<QPushButton>(w, "SerialTest2Btn")),
          PiezoTestBtn(test::find<QPushButton>(w, "PiezoTestBtn")),
          ReleBtn(test::find<QPushButton>(w, "ReleBtn")), ResetBtn(test::find<QPushButton>(w, "ResetBtn")) {}
    QLabel *VysledekTestuLabel, *Test1Label, *Test2Label;
    QPushButton *TestHWBtn, *SerialTest1Btn, *SerialTest2Btn, *PiezoTestBtn, *ReleBtn, *ResetBtn;
};

// The reader-interface window as the program has it: created by the main window, showing the
// selected unit.
struct InterfaceWindow {
    // The clock the main form runs on. onTheDemoBus also hands it to the simulated installation,
    // so sleeps inside operations use this clock.
    VirtualClock clock;
    test::DialogScript dialogs;
    // Declared after clock and dialogs because members initialise in declaration order and main
    // needs clock.
    TMainForm main{clock};
    // Bound after main exists, because it refers into main's device context.
    UnitList& units = main.context().units;
    TRozhraniCteckyForm* form = nullptr;
    std::unique_ptr<InterfaceControls> ui;
    sim::Installation* installation = nullptr;

    // The main window gets the dialog runner before its remaining forms are created, and the
    // reader-interface form gets one of its own. Message boxes from either one are therefore
    // recorded rather than shown.
    InterfaceWindow() {
        main.setDialogRunner(dialogs.runner());
        main.createRemainingForms();
        form = dynamic_cast<TRozhraniCteckyForm*>(main.unitWindow(UnitReaderInterface));
        ui = std::make_unique<InterfaceControls>(*form);
        form->setDialogRunner(dialogs.runner());
    }
    // Waits for the worker before the members are destroyed, so no queued operation outlives the
    // window it reports to.
    ~InterfaceWindow() { main.worker().waitUntilIdle(); }

    // Appends a found unit with this ID and gives it a fresh settings record from the registry. It
    // then refreshes the list so the new row appears, and returns the list entry.
    TSeznamZarizeni& addInterface(int id) {
        TSeznamZarizeni& unit = units.appendFoundUnit(id, UnitReaderInterface);
        unit.settings = UnitTypeRegistry::instance().find(UnitReaderInterface)->newSettings();
        main.refreshUnitList();
        return unit;
    }
    // Takes a list index, not a unit ID. The entry's settings must already hold a TRozhraniCtecky.
    TRozhraniCtecky& record(size_t index) { return *units[index].settingsAs<TRozhraniCtecky>(); }
    // Selecting the row and then calling VypisClick stands in for a click on the list entry. The
    // wait lets any work that the click queued finish.
    void open(int row) {
        main.findChild<QListWidget*>("Vypis")->setCurrentRow(row);
        main.VypisClick();
        idle();
    }
    void idle() { main.worker().waitUntilIdle(); }
    // The demo installation behind its configurator, searched as the main window does.
    void onTheDemoBus() {
        // The installation pointer is taken before the source is moved into the catalog. After the
        // move, the catalog owns the source, and the pointer stays valid only as long as it does.
        auto source = sim::makeDemoAdapterSource(clock);
        installation = &static_cast<sim::SimAdapterSource*>(source.get())->installation();
        main.context().catalog.addSource(std::move(source));
        // Lists the adapters, selects the first one, and searches the bus. Each step waits for the
        // worker before the next.
        main.DeviceListTimerTimer();
        idle();
        main.DeviceSelectChange(0);
        idle();
        main.ProhledatBtnClick();
        idle();
        // What the search said about the types it does not read yet.
        dialogs.boxes.clear();
        dialogs.titles.clear();
    }
    // Returns the list index of the unit with this ID, or 0 when no entry has it.
    int rowOf(int id) { return static_cast<int>(units.findId(id).value_or(0)); }
    // Needs onTheDemoBus first. The dynamic_cast on a reference throws std::bad_cast if the unit
    // at this ID is not a reader-interface firmware.
    sim::ReaderInterfaceFirmware& simUnit(int id) {
        return dynamic_cast<sim::ReaderInterfaceFirmware&>(*installation->unit(id));
    }
};

// Captions, hints, items, ranges and file dialogs as the forms have them.
TEST(TRozhraniCteckyForm, MatchesItsGoldenDump) {
    // Compares text dumps of both windows with the stored golden files.
    InterfaceWindow w;
    EXPECT_TRUE(test::matchesGoldenFile(test::dumpWindow(*w.form),
                                        "readers/readerinterface/gui/golden/TRozhraniCteckyForm.txt"));
    EXPECT_TRUE(test::matchesGoldenFile(test::dumpWindow(w.form->servisForm()),
                                        "readers/readerinterface/gui/golden/TRozhraniCteckyServisForm.txt"));
}

// Only line edits, buttons and combo boxes are checked. A control must also have a name, must not
// be a Qt-internal "qt_" child, and must belong directly to that window and not to another
// top-level window among its children.
TEST(TRozhraniCteckyForm, EveryControlExplainsItself) {
    InterfaceWindow w;
    EXPECT_EQ(w.ui->HWIDButton->toolTip(),
              QStringLiteral("Změní ID pokud je propojka programovacího konektoru v pozici 3 a 4"));
    for (QWidget* window : {static_cast<QWidget*>(w.form), static_cast<QWidget*>(&w.form->servisForm())})
        for (QWidget* control : window->findChildren<QWidget*>())
            if (control->window() == window &&
                (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractButton*>(control) ||
                 qobject_cast<QComboBox*>(control)) &&
                !control->objectName().isEmpty() && !control->objectName().startsWith(u"qt_"))
                EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
}

// The values are chosen to hit each display conversion. Times are kept in tenths, so 25 shows as
// "2.5" and 255 as "25.5". Entries without a matching combo item are shown as text.
TEST(TRozhraniCteckyForm, ShowAndTakeTheRecord) {
    InterfaceWindow w;
    w.addInterface(5);
    TRozhraniCtecky& r = w.record(0);
    r.AutoOpenTime = 25;
    r.CasRele = 255;
    r.DefaultLED = 3;       // no item: two hexadecimal digits
    r.Nahrada = 99;         // no item: decimal
    r.ZpravaZJednotky = 77; // no item: decimal, as it is read back
    // TypCtecky 4 is the item shown as "Serial".
    r.TypCtecky = 4;
    // Only entry 1 changes, so the text is "1,-5,3,..." and the other entries keep their identity
    // values.
    r.Usporadani[1] = -5;
    r.Config = InterfaceZmenaRele | InterfaceOdchodNemeniLED;
    r.InputConfig = InterfaceInvertTxD1 | InterfaceRS232RX;
    r.Bitrate = 57600;
    w.units[0].password = r.Heslo = QStringLiteral("heslo");
    w.units[0].name = r.Popis = QStringLiteral("Vrata");
    w.open(0);
    const InterfaceControls& u = *w.ui;
    EXPECT_EQ(u.AutoOpenEdit->text(), "2.5");
    EXPECT_EQ(u.CasReleEdit->text(), "25.5");
    EXPECT_EQ(u.DefaultLEDCB->currentText(), "03");
    EXPECT_EQ(u.NahradaCB->currentText(), "99");
    EXPECT_EQ(u.ZpravaZJednotkyCB->currentText(), "77");
    EXPECT_EQ(u.TypCteckyCB->currentText(), "Serial");
    EXPECT_TRUE(u.UsporadaniEdit->text().startsWith(QStringLiteral("1,-5,3,")));
    EXPECT_TRUE(u.ZmenaReleCB->isChecked());
    EXPECT_TRUE(u.InvertTxD1CB->isChecked());
    EXPECT_FALSE(u.InvertRxD0CB->isChecked());
    EXPECT_EQ(u.HesloEdit->text(), "heslo");

    // The record is cleared and then taken back from the controls. Matching the copy proves that
    // every shown field converts both ways without a message box.
    const TRozhraniCtecky shown = r;
    r = TRozhraniCtecky{};
    u.ZmenitButton->click();
    EXPECT_TRUE(w.form->changed());
    EXPECT_EQ(w.record(0), shown);
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();

    // Typed values without an item, and a new ID, name and password.
    u.DefaultLEDCB->setEditText("1F");
    // The combo's text is read as decimal here, while DefaultLEDCB's "1F" is read as hexadecimal
    // and gives 31.
    u.ZpravaZJednotkyCB->setEditText("200");
    // Item 15 stands for 255.
    u.NahradaCB->setCurrentIndex(15);
    // Only three values are given, so entries from index 3 onward become 0.
    u.UsporadaniEdit->setText("3,1,2");
    // The ID, name and password go to the list entry, and the list row is redrawn as "21 Zadni".
    u.IDEdit->setText("21");
    u.PopisEdit->setText("Zadni");
    u.HesloEdit->setText("jine");
    u.ZmenitButton->click();
    EXPECT_EQ(w.record(0).DefaultLED, 31);
    EXPECT_EQ(w.record(0).ZpravaZJednotky, 200);
    EXPECT_EQ(w.record(0).Nahrada, 255);
    EXPECT_EQ(w.record(0).Usporadani[0], 3);
    EXPECT_EQ(w.record(0).Usporadani[3], 0);
    EXPECT_EQ(w.units[0].id, 21);
    EXPECT_EQ(w.units[0].name, "Zadni");
    EXPECT_EQ(w.units[0].password, "jine");
    EXPECT_EQ(w.main.findChild<QListWidget*>("Vypis")->item(0)->text(), QStringLiteral("21 Zadni"));
}

// With bitrate and ordering marked unknown, their edits stay empty. Taking the record with them
// empty keeps them unknown instead of reporting an error. By contrast, for a fresh record an empty
// ordering is an error, as the check cases show.
TEST(TRozhraniCteckyForm, ValuesNotYetReadStayUnknown) {
    InterfaceWindow w;
    w.addInterface(5);
    w.record(0).bitrateKnown = false;
    w.record(0).orderingKnown = false;
    w.open(0);
    EXPECT_TRUE(w.ui->BitRateEdit->text().isEmpty());
    EXPECT_TRUE(w.ui->UsporadaniEdit->text().isEmpty());
    w.ui->ZmenitButton->click();
    EXPECT_TRUE(w.form->changed());
    EXPECT_FALSE(w.record(0).bitrateKnown);
    EXPECT_FALSE(w.record(0).orderingKnown);
    // Typing a bitrate makes it known again.
    w.ui->BitRateEdit->setText("19200");
    w.ui->ZmenitButton->click();
    EXPECT_TRUE(w.record(0).bitrateKnown);
    EXPECT_EQ(w.record(0).Bitrate, 19200);
}

// The cases follow the order in which the form checks its controls. Each case gets a fresh window
// so that no earlier edit carries over. For example, ID 255 lies outside 1-254, and "1,5" fails
// because the decimal separator must be a point.
TEST(TRozhraniCteckyForm, ChecksStopAtTheFirstBadControl) {
    const struct {
        const char* control;
        const char* text;
        const char* message;
    } cases[] = {
        {"IDEdit", "255", "Chybně zadané ID (1-254)"},
        {"TargetIDEdit", "256", "Chyba - Oznamovat (0-255)"},
        {"TypCteckyCB", "300", "Chyba - typ čtečky (0-255)"},
        {"AutoOpenEdit", "25.6", "Chyba - Automatické otevření (0.0-25.5)"},
        {"CasReleEdit", "0", "Chyba - Čas relé (0.1-25.5)"},
        {"sndAutoOpenEdit", "-1", "Chyba - Zvuk auto otevření (0-255)"},
        {"sndOpenEdit", "256", "Chyba - Zvuk otevření (0-255)"},
        {"sndDeniedEdit", "x", "Chyba - Zvuk zamítnutí (0-255)"},
        {"DefaultLEDCB", "1G", "Chybně zadaná výchozí LED (0-255)"},
        {"PConfigCB", "x", "Chyba - svorka P (0-255)"},
        {"CasLimitCteckyEdit", "256", "Chyba - Časový limit čtečky (0-255)"},
        {"WiegandNextBitEdit", "256", "Chyba - Časový dalšího bitu (0-255)"},
        {"NahradaCB", "256", "Chybně zadaná náhrada (0-255)"},
        {"ZmenaDelkyEdit", "33", "Chyba - změna délky (0-32)"},
        {"SifrovaniCB", "256", "Chyba - šifrování komunikace (0-255)"},
        {"PristupZamkuCB", "-1", "Chyba - přístup k zámku (0-255)"},
        {"ZpravaZJednotkyCB", "1F", "Chybně zadaný typ zprávy z jednotky (0-255)"},
        {"UsporadaniEdit", "", "Chybně zadané uspořádání (max 32 hodnot -127 až 127 oddělených čárkami)"},
        {"UsporadaniEdit", "1,200",
         "Chybně zadané uspořádání (max 32 hodnot -127 až 127 oddělených čárkami)"},
        {"BitRateEdit", "576001", "Chyba - serial bitrate (0-576000)"},
        {"DelkaKlavesniceEdit", "9", "Chyba - počet číslic klávesnice (0-8)"},
        {"CasKlavesniceEdit", "1,5", "Chyba - čas klávesnice (0.0-25.5)"},
        {"CasLedEdit", "-0.1", "Chyba - čas LED (0.0-25.5)"},
    };
    for (const auto& c : cases) {
        InterfaceWindow w;
        w.addInterface(5);
        w.open(0);
        w.form->show();
        const TRozhraniCtecky before = w.record(0);
        QWidget* control = w.form->findChild<QWidget*>(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        // Editable combos take typed text through setEditText. Every other control in the table is
        // handled as a QLineEdit.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setEditText(QString::fromUtf8(c.text));
        else
            static_cast<QLineEdit*>(control)->setText(QString::fromUtf8(c.text));
        // The last one is bad as well: it must never be reached.
        if (control != w.ui->CasLedEdit)
            w.ui->CasLedEdit->setText("x");
        w.ui->ZmenitButton->click();
        // After a refusal, there is exactly one message, the record and ID are unchanged, the form
        // is not marked changed, and focus sits on the bad control.
        EXPECT_EQ(w.dialogs.boxes, QStringList{QString::fromUtf8(c.message)}) << c.control << " " << c.text;
        EXPECT_FALSE(w.form->changed());
        EXPECT_EQ(w.record(0), before) << c.control;
        EXPECT_EQ(w.units[0].id, 5) << c.control;
        QWidget* focused = w.form->focusWidget();
        // Focus may land on a child of the control, such as an editable combo's inner line edit.
        EXPECT_TRUE(focused == control || control->isAncestorOf(focused)) << c.control;
    }
}

// Rows 0, 1 and 2 hold IDs 5, 7 and 9 in the order they were appended. Row 1 is the non-interface
// unit.
TEST(TRozhraniCteckyForm, UnitChecksCloseTheWindow) {
    InterfaceWindow w;
    w.addInterface(5);
    w.units.appendFoundUnit(7, UnitRT37);
    w.addInterface(9);
    w.open(0);
    w.form->show();
    // With no row selected, taking the record reports an error and hides the window.
    w.main.findChild<QListWidget*>("Vypis")->setCurrentRow(-1);
    w.ui->ZmenitButton->click();
    EXPECT_EQ(w.dialogs.boxes,
              QStringList{QStringLiteral("Došlo k neočekávané chybě:MainListBox ztratil vybranou položku")});
    EXPECT_FALSE(w.form->isVisible());

    w.form->show();
    // Selecting the unit of another type gives a different error, and the window is hidden again.
    w.main.findChild<QListWidget*>("Vypis")->setCurrentRow(1);
    w.ui->ZmenitButton->click();
    EXPECT_EQ(w.dialogs.boxes.last(),
              QStringLiteral("Došlo k neočekávané chybě:Ztráta pointeru nebo neplatný typ"));
    EXPECT_FALSE(w.form->isVisible());

    // An ID another listed unit has would leave the list with two entries of one ID.
    w.open(0);
    // The window stays open here; the ID is refused and the entry keeps 5.
    w.ui->IDEdit->setText("9");
    w.ui->ZmenitButton->click();
    EXPECT_EQ(w.dialogs.boxes.last(), QStringLiteral("Zařízení s tímto číslem již existuje"));
    EXPECT_EQ(w.units[0].id, 5);
}

TEST(TRozhraniCteckyForm, SettingsFileRoundTrip) {
    QTemporaryDir dir;
    // The file path sits inside a temporary directory that is removed when dir goes out of scope.
    const QString path = dir.filePath("vchod.RozhraniCtecky");
    InterfaceWindow w;
    w.addInterface(5);
    w.open(0);
    const InterfaceControls& u = *w.ui;
    u.TargetIDEdit->setText("9");
    u.CasReleEdit->setText("1.5");
    u.DefaultLEDCB->setEditText("1F");
    u.TypCteckyCB->setCurrentIndex(5);
    u.HesloEdit->setText("tajne");
    for (QCheckBox* box : w.form->findChildren<QCheckBox*>())
        box->setChecked(true);
    // Filling the table with 0xA5 makes every byte differ from the 0 that is written before the
    // file is opened again.
    w.main.context().currentCodeTable.fill(0xA5);
    // Answers the file dialog by selecting the path and accepting it, just as a user would.
    w.dialogs.other = [&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        files.selectFile(path);
        QMetaObject::invokeMethod(&files, "accept");
    };
    u.SaveButton->click();
    w.idle();

    // The saved file must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.sections(), QStringList{"RozhraniCtecky"});
    const QStringList keys = ini.keys("RozhraniCtecky");
    // The key order is part of the format: TargetID comes first, AutoOpen directly follows CasLED,
    // and CodeTable comes last.
    EXPECT_EQ(keys.first(), "TargetID");
    EXPECT_EQ(keys.indexOf("CasLED") + 1, keys.indexOf("AutoOpen"));
    EXPECT_EQ(keys.last(), "CodeTable");
    // Combo item 5 is stored as its text, "AXA", and not as its index.
    EXPECT_EQ(ini.readString("RozhraniCtecky", "TypCtecky"), "AXA");
    EXPECT_EQ(ini.readString("RozhraniCtecky", "DefaultLED"), "1F");
    EXPECT_EQ(ini.readString("RozhraniCtecky", "CasRele"), "1.5");
    // Each of the 256 table bytes is written as two hexadecimal digits, giving 512 characters.
    EXPECT_EQ(ini.readString("RozhraniCtecky", "CodeTable"), QStringLiteral("A5").repeated(256));
    EXPECT_TRUE(ini.readBool("RozhraniCtecky", "InvertTxD1", false));

    for (QCheckBox* box : w.form->findChildren<QCheckBox*>())
        box->setChecked(false);
    // Every saved value is changed before opening the file, so the checks below prove that the
    // values came from the file.
    u.TargetIDEdit->setText("0");
    u.TypCteckyCB->setCurrentIndex(0);
    w.main.context().currentCodeTable.fill(0);
    u.OpenButton->click();
    w.idle();
    for (QCheckBox* box : w.form->findChildren<QCheckBox*>())
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(u.TargetIDEdit->text(), "9");
    EXPECT_EQ(u.TypCteckyCB->currentIndex(), 5);
    EXPECT_EQ(u.DefaultLEDCB->currentText(), "1F");
    EXPECT_EQ(w.main.context().currentCodeTable[255], 0xA5);
    EXPECT_EQ(w.record(0).TargetID, TRozhraniCtecky{}.TargetID); // loading alone does not touch the unit

    // A short code table is padded with zeros.
    ini.writeString("RozhraniCtecky", "CodeTable", "0102");
    // Before this open the table held 0xA5 everywhere, so reading 0 at index 2 shows that the
    // missing bytes were padded rather than kept.
    ASSERT_TRUE(ini.save(path, {}));
    u.OpenButton->click();
    w.idle();
    EXPECT_EQ(w.main.context().currentCodeTable[1], 2);
    EXPECT_EQ(w.main.context().currentCodeTable[2], 0);
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();
}

// The whole road on the demo installation: search, click the reader interface, change values, write
// them, read them back.
TEST(TRozhraniCteckyForm, WriteAndReadBackOnTheDemoInstallation) {
    InterfaceWindow w;
    w.onTheDemoBus();
    // The demo reader interface has ID 5. Its list row depends on the search order, hence rowOf.
    w.open(w.rowOf(5));
    EXPECT_EQ(w.ui->PopisEdit->text(), QStringLiteral("Rozhrani ctecky"));
    w.ui->CasReleEdit->setText("0.1");
    w.ui->BitRateEdit->setText("115200");
    w.ui->InvertTxD1CB->setChecked(true);
    w.ui->WriteButton->click();
    w.idle();
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();
    // Checks one byte of the simulated EEPROM after the write.
    EXPECT_EQ(w.simUnit(5).eeprom()[19], 0x80);

    // Advances the clock by one second through the worker before reading.
    w.main.runOperation(nullptr, [](DeviceContext& ctx) { ctx.clock.sleepMs(1000); });
    w.idle();
    // Showing a default record clears the form, so the values checked below must come from the
    // unit. The password is then refilled from the list entry, because the default record emptied
    // it.
    w.form->ShowInterfaceRecord(TRozhraniCtecky{});
    w.ui->HesloEdit->setText(w.units[static_cast<size_t>(w.rowOf(5))].password);
    w.ui->ReadButton->click();
    w.idle();
    EXPECT_EQ(w.ui->CasReleEdit->text(), "0.1");
    EXPECT_EQ(w.ui->BitRateEdit->text(), "115200");
    EXPECT_TRUE(w.ui->InvertTxD1CB->isChecked());
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();
}

TEST(TRozhraniCteckyForm, HwIdMovesTheEntry) {
    InterfaceWindow w;
    w.onTheDemoBus();
    // The jumper lets the unit take a new ID.
    w.simUnit(5).setJumper(true);
    const size_t count = w.units.size();
    w.open(w.rowOf(5));
    // Yes answers the question of whether to add the new ID to the list.
    w.dialogs.answers = {QMessageBox::Yes};
    w.ui->IDEdit->setText("16");
    w.ui->HWIDButton->click();
    w.idle();
    EXPECT_EQ(w.dialogs.boxes,
              QStringList{QStringLiteral("Nové ID úspěšně zavedeno\r\nChcete ho přidat do seznamu?")});
    // The simulated unit answers at 16, and the list keeps its size with 16 in place of 5, so the
    // entry moved rather than being added.
    EXPECT_NE(w.installation->unit(16), nullptr);
    EXPECT_EQ(w.units.size(), count);
    EXPECT_TRUE(w.units.findId(16).has_value());
    EXPECT_FALSE(w.units.findId(5).has_value());
    EXPECT_TRUE(w.form->changed());
}

TEST(TRozhraniCteckyForm, AccessRecoveryAsksFirst) {
    InterfaceWindow w;
    w.onTheDemoBus();
    w.open(w.rowOf(5));
    w.simUnit(5).setJumper(true);
    w.simUnit(5).setPassword("zapomenute");
    // No answer is queued, so the confirmation is declined.
    w.ui->BitBtn2->click();
    w.idle();
    ASSERT_EQ(w.dialogs.titles, QStringList{QStringLiteral("Zpřístupnit")});
    EXPECT_TRUE(w.dialogs.boxes[0].startsWith(QStringLiteral("Opravdu chcete vymazat šifrovací tabulku")));
    EXPECT_EQ(w.simUnit(5).password(), "zapomenute"); // No: nothing was sent

    // dialogs.boxes keeps accumulating across both clicks.
    w.dialogs.answers = {QMessageBox::Yes};
    w.ui->BitBtn2->click();
    w.idle();
    EXPECT_EQ(w.dialogs.boxes.size(), 2) << w.dialogs.boxes.join('|').toStdString();
    // After the confirmed recovery, the unit holds the factory password and has left configuration
    // mode.
    EXPECT_EQ(w.simUnit(5).password(), "tamprel");
    EXPECT_FALSE(w.simUnit(5).inConfigMode());
}

TEST(TRozhraniCteckyServisForm, ChecksOnTheDemoUnit) {
    InterfaceWindow w;
    w.onTheDemoBus();
    // A short between pins 4 and 7 is injected, and the 5 V serial loopback is turned off. With
    // that setup, serial test 1 reads "Chyba" while test 2 reads "OK".
    w.simUnit(5).pinFaults = {*sim::parsePinFault(QStringLiteral("short:4-7"))};
    w.simUnit(5).serialLoopback5V = false;
    w.open(w.rowOf(5));
    TRozhraniCteckyServisForm& servis = w.form->servisForm();
    // Points the service window at the unit with ID 5.
    servis.setUnitId(5);
    const ServisControls u(servis);
    EXPECT_EQ(servis.windowTitle(), QStringLiteral("Rozhraní čtečky - servis"));
    EXPECT_EQ(u.VysledekTestuLabel->text(), QStringLiteral("Výsledek testu =?"));
    EXPECT_EQ(u.Test1Label->text(), QStringLiteral("?"));

    // The hardware test reports the injected short.
    u.TestHWBtn->click();
    w.idle();
    EXPECT_EQ(u.VysledekTestuLabel->text(), QStringLiteral("Vývod 4 má zkrat na vývod 7"));
    // The window waits for each check before it takes the next click.
    for (QPushButton* button : {u.SerialTest1Btn, u.SerialTest2Btn, u.PiezoTestBtn}) {
        button->click();
        w.idle();
    }
    EXPECT_EQ(u.Test1Label->text(), QStringLiteral("Chyba"));
    EXPECT_EQ(u.Test2Label->text(), QStringLiteral("OK"));
    EXPECT_EQ(w.simUnit(5).hardware().piezoTests, 1);

    u.ResetBtn->click(); // the unit leaves configuration mode ...
    w.main.runOperation(nullptr, [](DeviceContext& ctx) { ctx.clock.sleepMs(500); });
    w.idle();
    u.ReleBtn->click(); // ... and the relay does not need it
    w.idle();
    EXPECT_EQ(w.simUnit(5).hardware().relaySwitches, 1);
    // Once the unit has left configuration mode, the hardware test fails with an initialisation
    // message, and the label keeps the earlier result.
    u.TestHWBtn->click();
    w.idle();
    EXPECT_EQ(w.dialogs.boxes, QStringList{QStringLiteral("Chyba při inicializaci")});
    EXPECT_EQ(u.VysledekTestuLabel->text(), QStringLiteral("Vývod 4 má zkrat na vývod 7"));
}

} // namespace
} // namespace vesk
