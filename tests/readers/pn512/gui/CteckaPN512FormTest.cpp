/*
 * Exercises the PN512 settings window as the program builds it. A main window on a virtual clock
 * creates the window, units are added to the list and opened by clicking, and message boxes go to
 * a scripted dialog runner. The tests compare the window with golden dumps, show a record and take
 * it back, and check that validation stops at the first bad control. They also save and load
 * settings files and permission-name files. The destructor waits for the link worker, so no
 * background work outlives the window.
 */
#include "base/Clock.h"
#include "base/IniFile.h"
#include "link/UnitTypes.h"
#include "readers/pn512/gui/TCteckaPN512Form.h"
#include "readers/pn512/gui/TCteckaPN512ServisForm.h"
#include "session/DeviceContext.h"
#include "session/gui/LinkWorker.h"
#include "shell/gui/TMainForm.h"
#include "unitlist/UnitTypeRegistry.h"
#include "widgets/gui/TFloatRangeEdit.h"
#include "widgets/gui/TRadioGroup.h"
#include "widgets/gui/TRangeEdit.h"

#include "support/DialogScript.h"
#include "support/FindControl.h"
#include "support/GoldenFile.h"
#include "support/QtPrint.h"
#include "support/gui/WindowDump.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The PN512 window as the program has it: created by the main window, showing the selected unit.
struct Pn512Window {
    // Declaration order matters: main is built with the clock, and units refers into main's
    // context.
    VirtualClock clock;
    test::DialogScript dialogs;
    TMainForm main{clock};
    UnitList& units = main.context().units;
    TCteckaPN512Form* form = nullptr;

    Pn512Window() {
        main.setDialogRunner(dialogs.runner());
        // The remaining forms must exist before the PN512 window can be looked up by unit type.
        main.createRemainingForms();
        form = dynamic_cast<TCteckaPN512Form*>(main.unitWindow(UnitPN512));
        // The form gets the same runner as main, so message boxes from either end up in
        // dialogs.boxes.
        form->setDialogRunner(dialogs.runner());
    }
    ~Pn512Window() { main.worker().waitUntilIdle(); }

    TSeznamZarizeni& addReader(int id) {
        TSeznamZarizeni& unit = units.appendFoundUnit(id, UnitPN512);
        // The found unit gets a fresh PN512 record from the type registry, then the list is
        // refreshed so the unit can be selected.
        unit.settings = UnitTypeRegistry::instance().find(UnitPN512)->newSettings();
        main.refreshUnitList();
        return unit;
    }
    TCteckaPN512& record(size_t index) { return *units[index].settingsAs<TCteckaPN512>(); }
    void open(int row) {
        main.findChild<QListWidget*>("Vypis")->setCurrentRow(row);
        // Clicking the selected row loads that unit into the window. Waiting for the worker lets
        // any link work the click started finish before the test checks.
        main.VypisClick();
        main.worker().waitUntilIdle();
    }
    template <class T> T& find(const char* name) { return *test::find<T>(*form, name); }
    void type(const char* name, const QString& text) {
        QWidget* control = form->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        // A combo box takes edit text and a memo takes plain text; any other named control is
        // treated as a line edit.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setEditText(text);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            memo->setPlainText(text);
        else
            static_cast<QLineEdit*>(control)->setText(text);
    }
    void change() { find<QPushButton>("ZmenitButton").click(); }
};

TEST(TCteckaPN512Form, MatchesItsGoldenDump) {
    Pn512Window w;
    EXPECT_TRUE(
        test::matchesGoldenFile(test::dumpWindow(*w.form), "readers/pn512/gui/golden/TCteckaPN512Form.txt"));
    EXPECT_TRUE(test::matchesGoldenFile(test::dumpWindow(w.form->servisForm()),
                                        "readers/pn512/gui/golden/TCteckaPN512ServisForm.txt"));
}

TEST(TCteckaPN512Form, ShowAndTakeTheRecord) {
    Pn512Window w;
    w.addReader(7);
    TCteckaPN512& r = w.record(0);
    r.CasRele = 65535;
    r.AutoBeep = 150;
    r.DefaultLED = 3;        // no item: hexadecimal
    r.ZpravaZJednotky = 77;  // no item: decimal
    r.AuthenticationKey = 2; // "3DES"
    r.DesfireAppID = 658188;
    r.CardKey = {'a', 'b', 'c', 'd', 'e', 'f'};
    r.O_PevnaCast = {1, 2};
    r.ZpravaOtevreni = {1, 7, 255, 6, 0, 12};
    r.O_Povoleni[0] = 0xFE; // row 1 not allowed
    r.OteviraniZarizeni[2] = 9;
    r.OteviraniPrikazy[2] = 8;
    r.Konfigurace[0] = Pn512OverovatID | Pn512PovolitHavarie;
    r.zmenaLedKnown = r.autoOpenKnown = true;
    r.ZmenaLED = {3, 2, 1};
    r.AutoOpen = 25;
    w.open(0);
    // Stored numbers are shown scaled: CasRele 65535 as 6553.5, AutoBeep 150 as 1.50, and AutoOpen
    // 25 as 2.5.
    EXPECT_EQ(w.find<QLineEdit>("CasReleEdit").text(), "6553.5");
    EXPECT_EQ(w.find<QLineEdit>("AutoBeepEdit").text(), "1.50");
    EXPECT_EQ(w.find<QComboBox>("DefaultLEDCB").currentText(), "03");
    EXPECT_EQ(w.find<QComboBox>("ZpravaZJednotkyCB").currentText(), "77");
    EXPECT_EQ(w.find<QComboBox>("AuthenticationKeyCB").currentText(), "3DES");
    EXPECT_EQ(w.find<QComboBox>("TypOznameniCB").currentText(), "Data");
    EXPECT_EQ(w.find<QLineEdit>("DesfireAppIDEdit").text(), "658188");
    EXPECT_EQ(w.find<QPlainTextEdit>("CardKeyMemo").toPlainText(), "abcdef");
    // abcdef reads back as text, so the card key shows in text mode (index 0). Bytes 1 and 2 are
    // not printable, so the fixed part shows as hex (index 1).
    EXPECT_EQ(w.find<TRadioGroup>("CardKeyType").itemIndex(), 0);
    EXPECT_EQ(w.find<TRadioGroup>("PevnaCastType").itemIndex(), 1);
    EXPECT_TRUE(w.find<QPlainTextEdit>("PevnaCastMemo").toPlainText().startsWith("01 02 00"));
    EXPECT_EQ(w.find<QLineEdit>("ZpravaOtevreniEdit").text(), "0107FF06000C");
    EXPECT_EQ(w.find<QLineEdit>("ZmenaLEDEdit").text(), "3,2,1");
    EXPECT_EQ(w.find<QLineEdit>("AutoOpenEdit").text(), "2.5");
    EXPECT_EQ(w.find<QComboBox>("PrikazCB3").currentText(), "cmdOpen");
    EXPECT_TRUE(w.find<QCheckBox>("OverovatIDCB").isChecked());
    EXPECT_FALSE(w.find<QCheckBox>("OdeslatIDCB").isChecked());
    const auto& grid = w.find<QTableWidget>("PovoleniSG");
    // O_Povoleni[0] = 0xFE clears only the lowest bit, so row 1 is unchecked and row 2 checked.
    // Row 120 keeps its number as its name.
    EXPECT_EQ(grid.item(0, 1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(grid.item(1, 1)->checkState(), Qt::Checked);
    EXPECT_EQ(grid.item(119, 0)->text(), "120");

    const TCteckaPN512 shown = r;
    // Clearing the record before the change button is clicked proves every value checked above
    // comes back from the window, not from the record.
    r = TCteckaPN512{};
    w.change();
    EXPECT_TRUE(w.form->changed()) << w.dialogs.boxes.join('|').toStdString();
    EXPECT_EQ(w.record(0), shown);
}

TEST(TCteckaPN512Form, ChecksStopAtTheFirstBadControl) {
    const struct {
        const char* control;
        const char* text;
        const char* message;
    } cases[] = {
        {"IDEdit", "255", "Chybně zadané ID (1-254)"},
        {"CasReleEdit", "0", "Chyba - Čas relé (0.1-6553.5)"},
        {"DefaultLEDCB", "1G", "Chybně zadaná výchozí LED (0-255)"},
        {"AutoBeepEdit", "2.56", "Chyba - Automatické pípnutí (0.00-2.55)"},
        {"ZmenaLEDEdit", "1;2", "Chyba Změna LED (max 3 hodnot -127 až 127 oddělených čárkami)"},
        {"ZmenaDelkyEdit", "33", "Chyba - Změna délky (0-32)"},
        {"UsporadaniEdit", "", "Chybně zadané uspořádání (max 8 hodnot -127 až 127 oddělených čárkami)"},
        {"ZpravaOtevreniEdit", "0107FF07000C", "Chybně zadaná zpráva pro otevření (délka)"},
        {"ZpravaZavreniEdit", "zz", "Chybně zadaná zpráva pro zavření (hex)"},
        {"ZarizeniEdit3", "256", "Chyba - Zařízení 3 ID (0-255)"},
        {"AutoOpenEdit", "25.6", "Chyba - Automatické otevření (0.0-25.5)"},
        {"DesfireAppIDEdit", "0", "Chyba - Aplikace (1-16777215)"},
        {"O_CisloEdit", "65536", "Chyba - Číslo pro porovnávání (0-65535)"},
    };
    // Each case uses a new window, so only the control under test holds a bad value. Exactly one
    // box must appear, and the record must stay as it was.
    for (const auto& c : cases) {
        Pn512Window w;
        w.addReader(7);
        w.open(0);
        w.form->show();
        const TCteckaPN512 before = w.record(0);
        w.type(c.control, QString::fromUtf8(c.text));
        w.change();
        EXPECT_EQ(w.dialogs.boxes, QStringList{QString::fromUtf8(c.message)}) << c.control;
        EXPECT_FALSE(w.form->changed());
        EXPECT_EQ(w.record(0), before) << c.control;
    }
}

TEST(TCteckaPN512Form, KeyMemoSwitchesBetweenTextAndHex) {
    Pn512Window w;
    auto& memo = w.find<QPlainTextEdit>("PevnaCastMemo");
    auto& type = w.find<TRadioGroup>("PevnaCastType");
    type.setItemIndex(0);
    // Three characters typed in text mode set the data length to 3.
    memo.setPlainText("Dum");
    EXPECT_EQ(w.find<QLineEdit>("DelkaDatEdit").text(), "3");
    type.setItemIndex(1);
    EXPECT_EQ(memo.toPlainText(), "44 75 6D");
    type.setItemIndex(0);
    EXPECT_EQ(memo.toPlainText(), "Dum");
    type.setItemIndex(1);
    // A memo that is not valid hex blocks the switch back to text, so both the hex mode and the
    // typed text stay.
    memo.setPlainText("4G");
    type.setItemIndex(0); // not hexadecimal: stays as it is
    EXPECT_EQ(type.itemIndex(), 1);
    EXPECT_EQ(memo.toPlainText(), "4G");
}

TEST(TCteckaPN512Form, SimpleChipSetsTheDesfireDefaults) {
    Pn512Window w;
    w.type("DesfireAppIDEdit", "77");
    w.type("KeyNoEdit", "5");
    w.find<QComboBox>("AuthenticationSchemeCB").setCurrentIndex(0);
    // Ticking the simple-chip box overwrites the application, the key number and both
    // authentication choices with its own values.
    w.find<QCheckBox>("JednoduchyCipCB").setChecked(true);
    EXPECT_EQ(w.find<QLineEdit>("DesfireAppIDEdit").text(), "1");
    EXPECT_EQ(w.find<QLineEdit>("KeyNoEdit").text(), "0");
    EXPECT_EQ(w.find<QComboBox>("AuthenticationSchemeCB").currentText(), "AES");
    EXPECT_EQ(w.find<QComboBox>("AuthenticationKeyCB").currentText(), "AES");
}

TEST(TCteckaPN512Form, SettingsAndNamesFilesRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.Ctecka");
    const QString names = dir.filePath("jmena.txt");
    Pn512Window w;
    auto& grid = w.find<QTableWidget>("PovoleniSG");
    w.type("OznamovatEdit", "12");
    w.type("ZpravaOtevreniEdit", "0107FF06000C");
    // Row 5 is index 4, so its name and bit are saved as JmenoPovoleni5 and BitPovoleni5.
    grid.item(4, 0)->setText("Sklep");
    grid.item(4, 1)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(w.form->saveToFile(path));
    ASSERT_TRUE(w.form->savePermissionNames(names));
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.readString("Konfigurace", "OznamovatEdit"), "12");
    EXPECT_EQ(ini.readString("Otevírání", "ZpravaOtevreniEdit"), "0107FF06000C");
    EXPECT_EQ(ini.readString("Porovnávání", "JmenoPovoleni5"), "Sklep");
    EXPECT_EQ(ini.readString("Porovnávání", "BitPovoleni5"), "0");
    // The code table is saved as 512 characters, two for each of its 256 bytes.
    EXPECT_EQ(ini.readString("Ctecka", "CodeTable").size(), 512);

    Pn512Window other;
    ASSERT_TRUE(other.form->loadFromFile(path));
    EXPECT_EQ(other.find<QLineEdit>("OznamovatEdit").text(), "12");
    auto& otherGrid = other.find<QTableWidget>("PovoleniSG");
    EXPECT_EQ(otherGrid.item(4, 0)->text(), "Sklep");
    EXPECT_EQ(otherGrid.item(4, 1)->checkState(), Qt::Unchecked);
    // The row is renamed before the names file is loaded, to show that loading the file restores
    // the saved name.
    otherGrid.item(4, 0)->setText("5");
    ASSERT_TRUE(other.form->loadPermissionNames(names));
    EXPECT_EQ(otherGrid.item(4, 0)->text(), "Sklep");
    EXPECT_EQ(otherGrid.item(119, 0)->text(), "120");
}

TEST(TCteckaPN512ServisForm, OutputBitsFromTheBoxes) {
    Pn512Window w;
    TCteckaPN512ServisForm& s = w.form->servisForm();
    test::find<QCheckBox>(s, "LEDRCB")->setChecked(true);
    test::find<QCheckBox>(s, "D1CB")->setChecked(true);
    // Checking the red LED and D1 boxes gives 0x09, the same bits Pn512SetOutputs sends; the
    // service window polls every 300 ms.
    EXPECT_EQ(s.outputBits(), 0x09);
    EXPECT_EQ(s.pollTimer().interval(), 300);
}

} // namespace
} // namespace vesk
