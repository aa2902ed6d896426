#include "base/Clock.h"
#include "base/IniFile.h"
#include "link/UnitTypes.h"
#include "readers/rfid/gui/TCteckaRFIDForm.h"
#include "session/DeviceContext.h"
#include "session/gui/LinkWorker.h"
#include "shell/gui/TMainForm.h"
#include "sim/Demo.h"
#include "sim/Installation.h"
#include "sim/SimAdapterSource.h"
#include "sim/UnitFirmware.h"
#include "unitlist/UnitTypeRegistry.h"

#include "support/DialogScript.h"
#include "support/FindControl.h"
#include "support/GoldenFile.h"
#include "support/QtPrint.h"
#include "support/gui/WindowDump.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr int kDemoRfidId = 10;
const QString kDemoRfidPassword = QStringLiteral("kancl2024"); // level 2 on the demo reader

// The RFID window as the program has it: created by the main window, showing the selected unit.
struct RfidWindow {
    VirtualClock clock;
    test::DialogScript dialogs;
    TMainForm main{clock};
    UnitList& units = main.context().units;
    TCteckaRFIDForm* form = nullptr;
    sim::Installation* installation = nullptr;

    RfidWindow() {
        main.setDialogRunner(dialogs.runner());
        main.createRemainingForms();
        form = dynamic_cast<TCteckaRFIDForm*>(main.unitWindow(UnitRfidReader));
        form->setDialogRunner(dialogs.runner());
    }
    ~RfidWindow() { main.worker().waitUntilIdle(); }

    void addReader(int id) {
        TSeznamZarizeni& unit = units.appendFoundUnit(id, UnitRfidReader);
        unit.settings = UnitTypeRegistry::instance().find(UnitRfidReader)->newSettings();
        main.refreshUnitList();
    }
    TCteckaRFID& record(size_t index) { return *units[index].settingsAs<TCteckaRFID>(); }
    void idle() { main.worker().waitUntilIdle(); }
    void open(int row) {
        main.findChild<QListWidget*>("Vypis")->setCurrentRow(row);
        main.VypisClick();
        idle();
    }
    template <class T> T& find(const char* name) { return *test::find<T>(*form, name); }
    void type(const char* name, const QString& text) {
        QWidget* control = form->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setEditText(text);
        else
            static_cast<QLineEdit*>(control)->setText(text);
    }
    void click(const char* name) {
        find<QPushButton>(name).click();
        idle();
    }
    std::string said() const { return dialogs.boxes.join('|').toStdString(); }
    // The demo installation behind its configurator, searched as the main window does, with the
    // reader's own password current so that the search reads it.
    void onTheDemoBus() {
        auto source = sim::makeDemoAdapterSource(clock);
        installation = &static_cast<sim::SimAdapterSource*>(source.get())->installation();
        main.context().catalog.addSource(std::move(source));
        main.context().currentPassword = kDemoRfidPassword;
        main.DeviceListTimerTimer();
        idle();
        main.DeviceSelectChange(0);
        idle();
        main.ProhledatBtnClick();
        idle();
        dialogs.boxes.clear();
        dialogs.titles.clear();
    }
    int rowOf(int id) { return static_cast<int>(units.findId(id).value_or(0)); }
};

TEST(TCteckaRFIDForm, MatchesItsGoldenDump) {
    RfidWindow w;
    EXPECT_TRUE(
        test::matchesGoldenFile(test::dumpWindow(*w.form), "readers/rfid/gui/golden/TCteckaRFIDForm.txt"));
    EXPECT_EQ(w.find<QLineEdit>("HesloEdit").echoMode(), QLineEdit::Password);
}

TEST(TCteckaRFIDForm, ShowAndTakeTheRecord) {
    RfidWindow w;
    w.addReader(7);
    TCteckaRFID& r = w.record(0);
    r.PeriodaCtecky = 5;
    r.DefaultLED = 0x22; // no item: hexadecimal
    r.Nahrada = 33;      // "Bluetooth"
    r.ZpravaOtevreni = {1, 7, 255, 6, 0, 12};
    r.OteviraniZarizeni[2] = 9;
    r.OteviraniPrikazy[2] = 8;
    r.Usporadani = {8, 7, 6, 5, 4, 3, 2, -1};
    r.Config = RfidZmenaRele | RfidPovolitHavarie;
    w.open(0);
    EXPECT_EQ(w.find<QLineEdit>("PeriodaCteckyEdit").text(), "50");
    EXPECT_EQ(w.find<QLineEdit>("CasReleEdit").text(), "3.0");
    EXPECT_EQ(w.find<QComboBox>("DefaultLEDCB").currentText(), "22");
    EXPECT_EQ(w.find<QComboBox>("NahradaCB").currentText(), "Bluetooth");
    EXPECT_EQ(w.find<QLineEdit>("ZpravaOtevreniEdit").text(), "0107FF06000C");
    EXPECT_EQ(w.find<QLineEdit>("ZpravaZavreniEdit").text(), "");
    EXPECT_EQ(w.find<QComboBox>("PrikazCB3").currentText(), "cmdOpen");
    EXPECT_EQ(w.find<QLineEdit>("UsporadaniEdit").text(), "8,7,6,5,4,3,2,-1");
    EXPECT_TRUE(w.find<QCheckBox>("ZmenaReleCB").isChecked());
    EXPECT_FALSE(w.find<QCheckBox>("OdchoziZpravaCB").isChecked());

    const TCteckaRFID shown = r;
    r = TCteckaRFID{};
    w.type("PeriodaCteckyEdit", "55"); // stored in tens of ms, the rest dropped
    w.click("ZmenitButton");
    EXPECT_TRUE(w.form->changed()) << w.said();
    EXPECT_EQ(w.record(0), shown);
}

TEST(TCteckaRFIDForm, ChangeStopsAtTheFirstBadControl) {
    const struct {
        const char* control;
        const char* text;
        const char* message;
    } cases[] = {
        {"IDEdit", "255", "Chybně zadané ID (1-254)"},
        {"OznamovatEdit", "256", "Chyba - Oznamovat (0-255)"},
        {"DefaultLEDCB", "1G", "Chybně zadaná výchozí LED (0-255)"},
        {"PeriodaCteckyEdit", "40", "Chyba - Perioda čtečky (50-2550)"},
        {"NahradaCB", "300", "Chyba - Náhrada typu karty (0-255)"},
        {"UsporadaniEdit", "", "Chyba Uspořádání (max 8 hodnot -127 až 127 oddělených čárkami)"},
        {"ZarizeniEdit3", "256", "Chyba - Zařízení 3 ID (0-255)"},
        {"ZpravaZavreniEdit", "zz", "Chyba Zpráva pro zavření (hex)"},
    };
    for (const auto& c : cases) {
        RfidWindow w;
        w.addReader(7);
        w.open(0);
        w.form->show();
        const TCteckaRFID before = w.record(0);
        w.type(c.control, QString::fromUtf8(c.text));
        w.click("ZmenitButton");
        EXPECT_EQ(w.dialogs.boxes, QStringList{QString::fromUtf8(c.message)}) << c.control;
        EXPECT_FALSE(w.form->changed());
        EXPECT_EQ(w.record(0), before) << c.control;
        EXPECT_EQ(w.units[0].id, 7);
    }
}

// Search, click the reader, change values and its ID, write, read back from the new ID.
TEST(TCteckaRFIDForm, WriteWithANewIdAndReadBackOnTheDemo) {
    RfidWindow w;
    w.onTheDemoBus();
    w.open(w.rowOf(kDemoRfidId));
    EXPECT_EQ(w.find<QLineEdit>("PopisEdit").text(), QStringLiteral("Ctecka kancelar"));
    w.type("HesloEdit", kDemoRfidPassword);
    w.click("ReadButton");
    ASSERT_TRUE(w.dialogs.boxes.isEmpty()) << w.said();
    EXPECT_EQ(w.form->loginLevel(), 2);
    w.type("IDEdit", "21");
    w.type("CasReleEdit", "2.5");
    w.type("ZpravaOtevreniEdit", "0107FF06000C");
    w.find<QCheckBox>("InvertValuesCB").setChecked(true);
    w.click("WriteButton");
    ASSERT_TRUE(w.dialogs.boxes.isEmpty()) << w.said();
    EXPECT_EQ(w.installation->unit(kDemoRfidId), nullptr);
    ASSERT_NE(w.installation->unit(21), nullptr);

    w.form->ShowRfidRecord(TCteckaRFID{});
    w.type("HesloEdit", kDemoRfidPassword);
    w.click("ReadButton");
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.said();
    EXPECT_EQ(w.find<QLineEdit>("CasReleEdit").text(), "2.5");
    EXPECT_EQ(w.find<QLineEdit>("ZpravaOtevreniEdit").text(), "0107FF06000C");
    EXPECT_TRUE(w.find<QCheckBox>("InvertValuesCB").isChecked());
    EXPECT_EQ(w.find<QLineEdit>("PopisEdit").text(), QStringLiteral("Ctecka kancelar"));
}

// The reader falls silent at a step of "Zapsat": preparation and the login take the first four
// answers, the first EEPROM block (to the old ID) the fifth, the login at the new ID the seventh.
TEST(TCteckaRFIDForm, UnansweredWriteIsReported) {
    const struct {
        int answered;
        const char* message;
    } cases[] = {
        {4, "Chyba při zápisu do EEPROM na adrese 0"},
        {6, "Chyba přístupu"},
        {8, "Chyba při zápisu do EEPROM na adrese 32"},
        {12, "Chyba při zápisu do FLASH na adrese 0"},
    };
    for (const auto& c : cases) {
        RfidWindow w;
        w.onTheDemoBus();
        w.open(w.rowOf(kDemoRfidId));
        w.type("HesloEdit", kDemoRfidPassword);
        w.click("ReadButton");
        ASSERT_TRUE(w.dialogs.boxes.isEmpty()) << w.said();
        w.installation->faults.add({sim::FaultKind::DropAnswer, kDemoRfidId, -1, 150, 0, c.answered});
        w.click("WriteButton");
        EXPECT_EQ(w.dialogs.boxes, QStringList{QString::fromUtf8(c.message)}) << c.answered;
        EXPECT_TRUE(w.form->isEnabled());
    }
}

TEST(TCteckaRFIDForm, AccessRecoveryAsksFirst) {
    RfidWindow w;
    w.onTheDemoBus();
    w.open(w.rowOf(kDemoRfidId));
    sim::UnitFirmware& reader = *w.installation->unit(kDemoRfidId);
    reader.setJumper(true);
    const QByteArray before = reader.password();
    w.click("PristupBtn");
    ASSERT_EQ(w.dialogs.titles, QStringList{QStringLiteral("Zpřístupnit")});
    EXPECT_TRUE(w.dialogs.boxes[0].startsWith(QStringLiteral("Opravdu chcete vymazat šifrovací tabulku")));
    EXPECT_EQ(reader.password(), before); // No: nothing was sent

    w.dialogs.answers = {QMessageBox::Yes};
    w.click("PristupBtn");
    EXPECT_EQ(w.dialogs.boxes.size(), 2) << w.said();
    EXPECT_EQ(QString::fromLatin1(reader.password()), FactorySettings::current().password);
    EXPECT_FALSE(reader.inConfigMode());
    EXPECT_TRUE(w.form->isEnabled());
}

TEST(TCteckaRFIDForm, SettingsFileRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.Ctecka");
    RfidWindow w;
    w.type("OznamovatEdit", "12");
    w.type("ZpravaOtevreniEdit", "0107FF06000C");
    w.find<QComboBox>("PrikazCB4").setCurrentIndex(7);
    w.main.context().currentCodeTable[0] = 0xAB;
    ASSERT_TRUE(w.form->saveToFile(path));
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.readString("Konfigurace", "OznamovatEdit"), "12");
    EXPECT_EQ(ini.readString("Otevírání", "ZpravaOtevreniEdit"), "0107FF06000C");
    EXPECT_TRUE(ini.readString("Ctecka", "CodeTable").startsWith("AB"));
    EXPECT_EQ(ini.readString("Ctecka", "CodeTable").size(), 512);

    RfidWindow other;
    ASSERT_TRUE(other.form->loadFromFile(path));
    EXPECT_EQ(other.find<QLineEdit>("OznamovatEdit").text(), "12");
    EXPECT_EQ(other.find<QLineEdit>("ZpravaOtevreniEdit").text(), "0107FF06000C");
    EXPECT_EQ(other.find<QComboBox>("PrikazCB4").currentText(), "ardelOpen");
    EXPECT_EQ(other.main.context().currentCodeTable, w.main.context().currentCodeTable);
}

} // namespace
} // namespace vesk
