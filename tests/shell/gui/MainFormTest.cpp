/*
 * Drives the main window, TMainForm, through its controls and hooks under a virtual clock, with
 * every dialog answered by a DialogScript instead of a user. MainWindow builds the form and its
 * remaining forms with the script installed, and on destruction waits for the link worker.
 * MainControls looks up the named controls once. Operations run on the link thread, so tests call
 * idle() or process events before checking what reached the window. Hooks and dialog callbacks are
 * set before the click that triggers them.
 */
#include "base/Clock.h"
#include "link/AdapterCatalog.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "session/gui/LinkWorker.h"
#include "session/gui/UnitWindowRegistry.h"
#include "shell/ShellOperations.h"
#include "shell/gui/TAddForm.h"
#include "shell/gui/TMainForm.h"
#include "sim/Demo.h"
#include "unitlist/UnitTypeRegistry.h"
#include "units/rt37/CteckaRT37.h"
#include "widgets/gui/DpiScaling.h"
#include "widgets/gui/GuiInteraction.h"
#include "widgets/gui/TVlastnostiForm.h"

#include "support/DialogScript.h"
#include "support/FindControl.h"
#include "support/GoldenFile.h"
#include "support/QtPrint.h"
#include "support/gui/WindowDump.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace vesk {
namespace {

// Message that both firmware actions and hardware settings show when no hook is installed.
QString notAvailable() {
    return QStringLiteral("Tato funkce zatím není k dispozici.");
}

// The main window's controls that the tests reach for.
struct MainControls {
    // Every control is looked up by object name at construction, so the names here must match the
    // form's object names.
    explicit MainControls(QWidget& w)
        : Vypis(test::find<QListWidget>(w, "Vypis")), DeviceSelect(test::find<QComboBox>(w, "DeviceSelect")),
          InfoLabel(test::find<QLabel>(w, "InfoLabel")), PristupLabel(test::find<QLabel>(w, "PristupLabel")),
          VerLabel(test::find<QLabel>(w, "VerLabel")), Label1(test::find<QLabel>(w, "Label1")),
          AddBtn(test::find<QPushButton>(w, "AddBtn")), RemoveBtn(test::find<QPushButton>(w, "RemoveBtn")),
          SaveBtn(test::find<QPushButton>(w, "SaveBtn")),
          OpenButton(test::find<QPushButton>(w, "OpenButton")),
          PristupBtn(test::find<QPushButton>(w, "PristupBtn")),
          FirmwareBtn(test::find<QPushButton>(w, "FirmwareBtn")),
          NastaveniHWBtn(test::find<QPushButton>(w, "NastaveniHWBtn")),
          KonecBtn(test::find<QPushButton>(w, "KonecBtn")), OtevritMI(test::find<QAction>(w, "OtevritMI")),
          FirmwareMI(test::find<QAction>(w, "FirmwareMI")),
          NastaveniHWMI(test::find<QAction>(w, "NastaveniHWMI")),
          UkoncitMI(test::find<QAction>(w, "UkoncitMI")), SearchCB(test::find<QCheckBox>(w, "SearchCB")),
          RecordCB(test::find<QCheckBox>(w, "RecordCB")), CardCB(test::find<QCheckBox>(w, "CardCB")),
          ConfigCB(test::find<QCheckBox>(w, "ConfigCB")), StopCB(test::find<QCheckBox>(w, "StopCB")),
          AutoKonecCB(test::find<QCheckBox>(w, "AutoKonecCB")) {}
    QListWidget* Vypis;
    QComboBox* DeviceSelect;
    QLabel *InfoLabel, *PristupLabel, *VerLabel, *Label1;
    QPushButton *AddBtn, *RemoveBtn, *SaveBtn, *OpenButton, *PristupBtn, *FirmwareBtn, *NastaveniHWBtn,
        *KonecBtn;
    QAction *OtevritMI, *FirmwareMI, *NastaveniHWMI, *UkoncitMI;
    QCheckBox *SearchCB, *RecordCB, *CardCB, *ConfigCB, *StopCB, *AutoKonecCB;
};

// A main window over a virtual clock whose dialogs are answered by the script.
struct MainWindow {
    VirtualClock clock;
    test::DialogScript dialogs;
    TMainForm form{clock};
    MainControls ui{form};
    // Refers into the form's own context, so units added through it are the ones the form's
    // operations see. refreshUnitList has to be called before the list widget shows them.
    UnitList& units = form.context().units;

    MainWindow() {
        form.setDialogRunner(dialogs.runner());
        form.createRemainingForms();
    }
    // Waits for the link worker, so an operation still running cannot touch the form after its
    // members are destroyed.
    ~MainWindow() { form.worker().waitUntilIdle(); }

    // Adds a unit the way a search would, with fresh default settings from its type's registry
    // entry. An empty name keeps the default name.
    void addUnit(int id, int type, const QString& name = {}) {
        TSeznamZarizeni& unit = units.appendFoundUnit(id, type);
        if (!name.isEmpty())
            unit.name = name;
        unit.settings = UnitTypeRegistry::instance().find(type)->newSettings();
    }
    QStringList listLines() const {
        QStringList lines;
        for (int i = 0; i < ui.Vypis->count(); ++i)
            lines << ui.Vypis->item(i)->text();
        return lines;
    }
    void select(int row) { ui.Vypis->setCurrentRow(row); }
    // Being a void helper, a failed wait ends only this helper and not the calling test.
    void idle() { ASSERT_TRUE(form.worker().waitUntilIdle()); }

    // "Přidat" with the dialog filled as given; returns the ID the dialog proposed.
    QString add(const QString& id, const QString& name, int typeIndex) {
        // The callback runs during the click below and fills proposed by reference before add
        // returns. It is cleared afterwards so that a later dialog does not run it.
        QString proposed;
        dialogs.other = [&](QDialog& dialog) {
            auto* add = qobject_cast<TAddForm*>(&dialog);
            ASSERT_NE(add, nullptr);
            proposed = test::find<QLineEdit>(*add, "Edit1")->text();
            // A fresh dialog has an empty name and the first type selected.
            EXPECT_TRUE(test::find<QLineEdit>(*add, "Edit2")->text().isEmpty());
            EXPECT_EQ(test::find<QComboBox>(*add, "ComboBox1")->currentIndex(), 0);
            test::find<QLineEdit>(*add, "Edit1")->setText(id);
            test::find<QLineEdit>(*add, "Edit2")->setText(name);
            test::find<QComboBox>(*add, "ComboBox1")->setCurrentIndex(typeIndex);
            test::find<QPushButton>(*add, "BitBtn1")->click();
        };
        ui.AddBtn->click();
        dialogs.other = nullptr;
        return proposed;
    }
};

// Captions, hints, menus and their items, the file dialogs' filters and the adapter-list timer.
TEST(TMainForm, MatchesItsGoldenDump) {
    MainWindow w;
    // VerLabel's text depends on the build, so the dump leaves it out and the label is checked
    // against a pattern instead.
    EXPECT_TRUE(test::matchesGoldenFile(test::dumpWindow(w.form, {.variableTexts = {"VerLabel"}}),
                                        "shell/gui/golden/TMainForm.txt"));
    EXPECT_TRUE(w.ui.VerLabel->text().contains(QRegularExpression("^Verze SW: \\d+\\.\\d+\\.\\d+\\.\\d+$")));
}

TEST(TMainForm, StartRunsTheBluetoothStartUpBeforeTheFirstListing) {
    MainWindow w;
    // The adapter-list timer stays off until start.
    EXPECT_FALSE(w.form.deviceListTimer().isActive());
    // The Bluetooth start-up first (it may add the "Bluetooth" item), then the first listing.
    QStringList order; // written on the link thread, read once it is idle
    // Source that only records when the catalog lists adapters; it offers none.
    struct Listing final : AdapterSource {
        QStringList& order;
        explicit Listing(QStringList& o) : order(o) {}
        std::vector<AdapterInfo> list() override {
            order << "listing";
            return {};
        }
        // list returns nothing, so there is nothing to open.
        std::unique_ptr<Transport> open(const AdapterInfo&, FtStatus&) override { return nullptr; }
    };
    w.form.context().catalog.addSource(std::make_unique<Listing>(order));
    w.form.hooks().bluetoothStartUp = [&](DeviceContext&) { order << "bluetooth"; };
    w.form.start();
    w.idle();
    EXPECT_TRUE(w.form.deviceListTimer().isActive());
    // Later listings may follow, so only the first two entries are compared.
    ASSERT_GE(order.size(), 2);
    EXPECT_EQ(order.mid(0, 2), (QStringList{"bluetooth", "listing"}));
}

TEST(TMainForm, OptionBoxesReachTheOperations) {
    MainWindow w;
    // Every box flipped from its design state: the operation sees the window's state, not the
    // defaults.
    for (QCheckBox* box :
         {w.ui.SearchCB, w.ui.RecordCB, w.ui.CardCB, w.ui.ConfigCB, w.ui.StopCB, w.ui.AutoKonecCB})
        box->setChecked(!box->isChecked());
    ShellOptions seen;
    // The options are copied on the link thread; idle() waits for that before the copy is read.
    w.form.runOperation(nullptr, [&](DeviceContext& ctx) { seen = ctx.options; });
    w.idle();
    EXPECT_FALSE(seen.search);
    EXPECT_TRUE(seen.records);
    EXPECT_FALSE(seen.cards);
    EXPECT_FALSE(seen.config);
    EXPECT_FALSE(seen.stopOnError);
    EXPECT_TRUE(seen.autoEnd);
}

// Units 1, 2 and 4 exist, so the smallest free ID proposed is 3. Once 3 is added, the next
// proposal is 5.
TEST(TMainForm, AddProposesTheSmallestFreeIdAndRefusesBadOnes) {
    MainWindow w;
    w.addUnit(1, UnitArdel2015);
    w.addUnit(2, UnitArdelV1);
    w.addUnit(4, UnitRfidReader);
    w.form.refreshUnitList();

    // Items in the order of the type table.
    w.dialogs.other = [](QDialog& dialog) {
        auto& add = static_cast<TAddForm&>(dialog);
        QStringList items;
        for (int i = 0; i < test::find<QComboBox>(add, "ComboBox1")->count(); ++i)
            items << test::find<QComboBox>(add, "ComboBox1")->itemText(i);
        EXPECT_EQ(items, (QStringList{"Ardel verze 1", "Ardel verze 2", "Rozhraní čtečky", "Čtečka PN512",
                                      "Čtečka Bluetooth", "Čtečka RT37", "Čtečka RFID", "ZL9"}));
        // Rejecting adds nothing, as the size check below confirms.
        dialog.reject();
    };
    w.ui.AddBtn->click();
    EXPECT_EQ(w.units.size(), 3u);

    // Type index 5 is the sixth item, Čtečka RT37, and the unit gets settings of that type.
    EXPECT_EQ(w.add("3", "Vrátnice", 5), "3");
    ASSERT_EQ(w.units.size(), 4u);
    EXPECT_EQ(w.units[3].type, UnitRT37);
    EXPECT_NE(w.units[3].settingsAs<TCteckaRT37>(), nullptr);
    EXPECT_EQ(w.listLines().last(), QStringLiteral("3 Vrátnice"));
    // The proposal is 5 even though 6 is then entered and added.
    EXPECT_EQ(w.add("6", "", 0), "5");

    // Refused without a word: a taken ID, out of range, not a number, cancelled.
    for (const QString& bad : {QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("255"),
                               QStringLiteral("x7"), QStringLiteral("")})
        w.add(bad, "Nic", 1);
    // Only 3 and 6 were added to the original three units.
    EXPECT_EQ(w.units.size(), 5u);
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();
}

// With IDs 1 to 254 all taken the proposal falls to 0, which OK refuses like any out-of-range ID,
// so the list stays at 254.
TEST(TMainForm, AddWithEveryIdTakenProposesZeroWhichOkRefuses) {
    MainWindow w;
    for (int id = 1; id <= 254; ++id)
        w.units.appendFoundUnit(id, UnitRT37);
    w.form.refreshUnitList();
    EXPECT_EQ(w.add("0", "Navíc", 5), "0");
    EXPECT_EQ(w.units.size(), 254u);
}

// The middle unit's settings are marked with 99 so the test can tell that settings move with their
// unit when the first unit is removed.
TEST(TMainForm, RemoveKeepsTheOthersInOrderWithTheirRecords) {
    MainWindow w;
    w.addUnit(3, UnitRT37, "Vstup");
    w.addUnit(7, UnitRT37, "Sklad");
    w.addUnit(9, UnitRT37, "Dvůr");
    w.units[1].settingsAs<TCteckaRT37>()->sndOpen = 99;
    w.form.refreshUnitList();

    w.ui.RemoveBtn->click(); // nothing selected: nothing happens
    EXPECT_EQ(w.units.size(), 3u);

    w.select(0);
    w.ui.RemoveBtn->click();
    EXPECT_EQ(w.listLines(), (QStringList{"7 Sklad", "9 Dvůr"}));
    ASSERT_NE(w.units[0].settingsAs<TCteckaRT37>(), nullptr);
    EXPECT_EQ(w.units[0].settingsAs<TCteckaRT37>()->sndOpen, 99);
    EXPECT_NE(w.units[1].settingsAs<TCteckaRT37>(), nullptr);

    // No line stays selected, so a second click does not take the unit that moved up.
    w.ui.RemoveBtn->click();
    EXPECT_EQ(w.units.size(), 2u);
}

// A unit with a Bluetooth address is listed by address and name instead of ID; a unit without a
// name shows its type name after the ID.
TEST(TMainForm, ListLines) {
    MainWindow w;
    w.units.appendFoundUnit(7, UnitRT37);
    TSeznamZarizeni& bt = w.units.appendFoundUnit(1, UnitArdel2015);
    bt.btAddress = QStringLiteral("00:1A:7D:DA:71:13");
    bt.name = QStringLiteral("Hlavní vstup");
    w.form.refreshUnitList();
    EXPECT_EQ(w.listLines(), (QStringList{"7 Čtečka RT37", "00:1A:7D:DA:71:13 Hlavní vstup"}));
}

TEST(TMainForm, ClickingAUnitOpensTheWindowOfItsType) {
    MainWindow w;
    w.addUnit(14, UnitRT37, "RT37 sklad");
    w.addUnit(2, UnitBluetoothReader);
    w.form.refreshUnitList();
    // Known from the window list before the window exists: it is built on the first click.
    EXPECT_TRUE(UnitTypeRegistry::instance().find(UnitRT37)->hasWindow);
    EXPECT_EQ(w.form.findChild<QWidget*>("TCteckaRT37Form"), nullptr);

    // The Bluetooth calls come first and last, on the link thread.
    QStringList calls;
    w.form.hooks().bluetoothBeforeOpenUnit = [&](DeviceContext&, size_t index) {
        calls << QStringLiteral("before %1").arg(index);
    };
    w.form.hooks().bluetoothAfterOpenUnit = [&](DeviceContext&, size_t index) {
        calls << QStringLiteral("after %1").arg(index);
    };
    w.select(0);
    // The click is delivered through the list's signal after the row is selected.
    emit w.ui.Vypis->itemClicked(w.ui.Vypis->item(0));
    w.idle();
    EXPECT_EQ(calls, (QStringList{"before 0", "after 0"}));
    // Cleared so that the second click below records nothing into calls.
    w.form.hooks().bluetoothBeforeOpenUnit = nullptr;
    w.form.hooks().bluetoothAfterOpenUnit = nullptr;
    // unitWindow returns the window built on the first click, the same widget found by name.
    UnitWindow* rt37 = w.form.unitWindow(UnitRT37);
    ASSERT_EQ(&rt37->widget(), w.form.findChild<QWidget*>("TCteckaRT37Form"));
    EXPECT_TRUE(rt37->widget().isVisible());
    EXPECT_EQ(rt37->widget().findChild<QLabel*>("NadpisLabel")->text(), QStringLiteral("14 RT37 sklad"));
    EXPECT_EQ(rt37->widget().findChild<QLineEdit*>("IDEdit")->text(), QStringLiteral("14"));

    // A type without a window says so; the other unit windows are put away.
    w.select(1);
    emit w.ui.Vypis->itemClicked(w.ui.Vypis->item(1));
    EXPECT_FALSE(rt37->widget().isVisible());
    EXPECT_EQ(w.dialogs.boxes, QStringList{noWindowText(UnitBluetoothReader)});
    EXPECT_TRUE(w.dialogs.boxes[0].contains(QStringLiteral("zatím není k dispozici")));
}

TEST(TMainForm, UnitListFilesThroughTheDialogs) {
    QTemporaryDir dir;
    const QString path = dir.filePath("instalace.seznam");
    MainWindow w;
    // Returns a dialog callback that picks the name filter with the given index and the file, then
    // accepts. filter and file are copied into it, so each callback keeps its own values.
    auto choose = [&](int filter, const QString& file) {
        return [&, filter, file](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.selectNameFilter(files.nameFilters()[filter]);
            files.selectFile(file);
            QMetaObject::invokeMethod(&files, "accept");
        };
    };
    w.addUnit(9, UnitRT37, "Devítka");
    w.addUnit(3, UnitRT37, "Trojka");
    w.form.refreshUnitList();
    // Filter 0 is the unit-list format, which the open action below reads back.
    w.dialogs.other = choose(0, path);
    w.ui.SaveBtn->click();
    ASSERT_TRUE(QFile::exists(path));

    w.units.clear();
    w.form.refreshUnitList();
    // The open action reuses the last callback and so reads the same file. The list comes back in
    // ID order, although 9 was added first.
    w.ui.OtevritMI->trigger();
    EXPECT_EQ(w.listLines(), (QStringList{"3 Trojka", "9 Devítka"}));
    EXPECT_TRUE(w.dialogs.boxes.isEmpty());

    // A card list or an access list belongs to the selected controller (none is selected); the unit
    // list is left alone.
    const QString csv = dir.filePath("karty.csv");
    // With nothing selected, filters 1 and 2 each give a message and write nothing.
    for (int filter : {1, 2}) {
        w.dialogs.other = choose(filter, csv);
        w.ui.SaveBtn->click();
    }
    EXPECT_FALSE(QFile::exists(csv));
    // Opening with filter 1 needs a selected controller too.
    w.dialogs.other = choose(1, path);
    w.ui.OpenButton->click();
    const QString selectController =
        QStringLiteral("Vyberte v seznamu řadič, jehož seznam karet se má použít.");
    ASSERT_EQ(w.dialogs.boxes.size(), 3);
    EXPECT_EQ(w.dialogs.boxes[0], selectController);
    EXPECT_EQ(w.dialogs.boxes[1], QStringLiteral("Vyberte řadič, jehož záznamy chcete uložit"));
    EXPECT_EQ(w.dialogs.boxes[2], selectController);
    EXPECT_EQ(w.units.size(), 2u);

    // Filter 3 writes the selected controller's log as its "Záznamy" page would.
    TPristup entry;
    entry.event = 14;
    entry.timestamp = 2.5; // 1.1.1900 12:00
    entry.id = QStringLiteral("01");
    w.addUnit(2, UnitArdelV1, "Sklad");
    // findId gives the unit's index, used both to set its records and to select its line.
    w.units[*w.units.findId(2)].records = {entry};
    w.form.refreshUnitList();
    w.select(static_cast<int>(*w.units.findId(2)));
    const QString log = dir.filePath("zaznamy.csv");
    w.dialogs.other = choose(2, log);
    w.ui.SaveBtn->click();
    QFile saved(log);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 byte order mark and ends its lines with CR LF. Event 14 is
    // written as Odchod, and the empty name leaves the last field empty.
    EXPECT_EQ(
        saved.readAll(),
        QByteArray("\xef\xbb\xbf[Zaznamy]\r\nDatum;Typ;ID;Jm\xc3\xa9no\r\n1.1.1900 12:00;Odchod;01;\r\n"));
}

TEST(TMainForm, PristupStoresTheCredentialsInTheProgram) {
    QTemporaryDir dir;
    QFile table(dir.filePath("vchod.CodeTable"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // A table of one repeated byte, checked at both ends after the import.
    table.write(QByteArray(256, '\x5A'));
    table.close();

    MainWindow w;
    w.dialogs.other = [&](QDialog& dialog) {
        auto& form = static_cast<TVlastnostiForm&>(dialog);
        EXPECT_TRUE(form.codeTableVisible());
        form.findChild<QLineEdit*>("HesloEdit")->setText("sklad2024");
        form.findChild<QLineEdit*>("CodeTableEdit")->setText(table.fileName());
        form.findChild<QPushButton*>("OKBtn")->click();
    };
    w.ui.PristupBtn->click();
    EXPECT_EQ(w.form.context().currentPassword, "sklad2024");
    EXPECT_EQ(w.form.context().currentCodeTable[0], 0x5A);
    EXPECT_EQ(w.form.context().currentCodeTable[255], 0x5A);

    // Cancelling the dialog keeps the stored password.
    w.dialogs.other = [](QDialog& dialog) { dialog.reject(); };
    w.ui.PristupBtn->click();
    EXPECT_EQ(w.form.context().currentPassword, "sklad2024");
}

// Without hooks, both actions show notAvailable. With hooks, the menu item and the button reach
// them instead, and firmware gets the form itself as host.
TEST(TMainForm, FirmwareAndHardwareSettingsSlots) {
    MainWindow w;
    w.ui.FirmwareBtn->click();
    w.ui.NastaveniHWMI->trigger();
    EXPECT_EQ(w.dialogs.boxes, (QStringList{notAvailable(), notAvailable()}));

    int firmware = 0;
    int settings = 0;
    w.form.hooks().firmware = [&](UnitWindowHost& host) {
        EXPECT_EQ(&host, static_cast<UnitWindowHost*>(&w.form));
        ++firmware;
    };
    w.form.hooks().hardwareSettings = [&](UnitWindowHost&) { ++settings; };
    w.ui.FirmwareMI->trigger();
    w.ui.NastaveniHWBtn->click();
    EXPECT_EQ(firmware, 1);
    EXPECT_EQ(settings, 1);
}

// The operation spins on release so the test can look at the windows while it is still running.
// started and release are atomic because one side writes them on the link thread and the other
// polls them here.
TEST(TMainForm, OperationsRunOnTheLinkThreadWithTheWindowsDisabled) {
    MainWindow w;
    QWidget& rt37 = w.form.unitWindow(UnitRT37)->widget();
    rt37.show();
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    bool onGuiThread = true;
    bool done = false;
    w.form.runOperation(
        &rt37,
        [&](DeviceContext& ctx) {
            onGuiThread = QThread::currentThread() == w.form.thread();
            ctx.ui.progress().setCaption("Čtu data");
            ctx.ui.progress().show();
            started = true;
            while (!release)
                QThread::msleep(1);
        },
        [&] { done = true; });
    while (!started)
        QCoreApplication::processEvents();
    EXPECT_FALSE(onGuiThread);
    EXPECT_TRUE(w.form.operationRunning());
    EXPECT_FALSE(w.form.isEnabled());
    EXPECT_FALSE(rt37.isEnabled());

    // The adapter list rests meanwhile, and list changes wait for the operation.
    w.form.DeviceListTimerTimer();
    bool added = false;
    // whenIdle defers the callback until the operation ends, so added is still false here.
    w.form.whenIdle([&] { added = true; });
    EXPECT_FALSE(added);

    // Releasing lets the operation finish; after idle() both the completion callback and the
    // deferred callback have run.
    release = true;
    w.idle();
    EXPECT_TRUE(done);
    EXPECT_TRUE(added);
    EXPECT_TRUE(w.form.isEnabled());
    EXPECT_TRUE(rt37.isEnabled());
    // Whatever the operation left behind, the progress window is gone.
    EXPECT_FALSE(w.form.interaction().progress().shown());
}

// The blocking queued call makes the operation wait until the GUI thread has read the list, so
// seenByTheWindow holds the redraw after unitListChanged and before setAccessLevel.
TEST(TMainForm, ListChangesOfAnOperationAreShownWhileItWaits) {
    MainWindow w;
    QStringList seenByTheWindow;
    w.form.runOperation(nullptr, [&](DeviceContext& ctx) {
        ctx.units.appendFoundUnit(5, UnitRT37);
        ctx.unitListChanged();
        // The redraw has happened before the operation goes on.
        QMetaObject::invokeMethod(
            &w.form, [&] { seenByTheWindow = w.listLines(); }, Qt::BlockingQueuedConnection);
        ctx.setAccessLevel(5);
    });
    w.idle();
    // Events are processed once more so the access-level change reaches the label, where level 5
    // reads úplný.
    QCoreApplication::processEvents();
    EXPECT_EQ(seenByTheWindow, QStringList{"5 Čtečka RT37"});
    EXPECT_EQ(w.ui.PristupLabel->text(), QStringLiteral("Přístup - úplný"));
}

// With the demo source added, a listing fills the choice but selects nothing. Choosing index 0
// opens the configurator, reports its version in InfoLabel and leaves the form enabled.
TEST(TMainForm, AdapterListAndChoiceOnTheDemoInstallation) {
    MainWindow w;
    w.form.context().catalog.addSource(sim::makeDemoAdapterSource(w.clock));
    w.form.DeviceListTimerTimer();
    w.idle();
    QCoreApplication::processEvents();
    ASSERT_GE(w.ui.DeviceSelect->count(), 2);
    EXPECT_EQ(w.ui.DeviceSelect->itemText(0), QStringLiteral("Vesk configurator v2"));
    EXPECT_EQ(w.ui.DeviceSelect->currentIndex(), -1);

    w.form.DeviceSelectChange(0);
    w.idle();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.ui.DeviceSelect->currentIndex(), 0);
    EXPECT_TRUE(w.ui.InfoLabel->text().startsWith(QStringLiteral("Konfigurátor: Verze ")))
        << w.ui.InfoLabel->text().toStdString();
    EXPECT_EQ(w.form.context().link.adapterKind(), AdapterConfigurator);
    EXPECT_TRUE(w.form.isEnabled());
}

// Closing with no units and no adapter asks nothing and still runs the Bluetooth close hook once.
TEST(TMainForm, ClosingAsksToEndConfigurationOnlyWithAnAdapterAndUnits) {
    {
        MainWindow w;
        int bluetoothClosed = 0;
        w.form.hooks().bluetoothClose = [&](DeviceContext&) { ++bluetoothClosed; };
        w.form.show();
        w.form.close();
        w.idle();
        EXPECT_FALSE(w.form.isVisible());
        EXPECT_TRUE(w.dialogs.boxes.isEmpty());
        EXPECT_EQ(bluetoothClosed, 1);
    }
    {
        // Units but no adapter chosen.
        MainWindow w;
        w.addUnit(14, UnitRT37);
        w.form.show();
        w.ui.KonecBtn->click();
        w.idle();
        EXPECT_FALSE(w.form.isVisible());
        EXPECT_TRUE(w.dialogs.boxes.isEmpty());
    }
    // With an adapter open and a unit listed, the question is asked whatever the answer, and the
    // window closes with the link shut. A No answer shows no further box.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        MainWindow w;
        w.form.context().catalog.addSource(sim::makeDemoAdapterSource(w.clock));
        w.form.DeviceListTimerTimer();
        w.idle();
        w.form.DeviceSelectChange(0);
        w.idle();
        w.addUnit(14, UnitRT37);
        w.form.show();
        w.dialogs.answers = {answer};
        w.ui.UkoncitMI->trigger();
        w.idle();
        ASSERT_FALSE(w.dialogs.boxes.isEmpty());
        EXPECT_EQ(w.dialogs.boxes[0], QStringLiteral("Ukončit přístup?"));
        EXPECT_FALSE(w.form.isVisible());
        EXPECT_FALSE(w.form.context().link.isOpen());
        if (answer == QMessageBox::No) {
            EXPECT_EQ(w.dialogs.boxes.size(), 1);
        }
    }
}

TEST(TMainForm, MaintenanceKeyFileAndHelpDocuments) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The working directory is switched to an empty temporary one so that the key file and the
    // help lookups see only what the test creates; the old directory is restored at the end.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        MainWindow plain;
        EXPECT_FALSE(plain.ui.Label1->font().bold());
    }
    // An empty SuperMode.txt is enough: its presence makes Label1 bold and red in windows built
    // afterwards.
    QFile key(dir.filePath("SuperMode.txt"));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.close();
    {
        MainWindow w;
        EXPECT_TRUE(w.ui.Label1->font().bold());
        EXPECT_TRUE(w.ui.Label1->styleSheet().contains("red"));
        // No help documents in this directory.
        test::find<QPushButton>(w.form, "HelpBtn")->click();
        test::find<QAction>(w.form, "ZmenyProgMI")->trigger();
        // Both help actions report the missing file with its relative path.
        EXPECT_EQ(w.dialogs.boxes, (QStringList{"Není soubor s nápovědou:Help/ArdelReader.pdf",
                                                "Není soubor s nápovědou:Help/Changelog.html"}));
    }
    QDir::setCurrent(previous);
}

// Sizes are scaled by the second density over the first: 48 to 96 doubles the window size, the
// stored design position and minimum sizes, and equal densities leave them alone.
TEST(DpiScaling, RescalesFromTheGivenDensity) {
    MainWindow w;
    TAddForm& add = w.form.addForm();
    const QSize mainSize = w.form.size();
    const QPoint design = add.property("designPosition").toPoint();
    const QSize deviceMinimum = w.ui.DeviceSelect->minimumSize();

    rescaleWindows(w.form.startupForms(), 96, 96); // equal densities: nothing happens
    EXPECT_EQ(w.form.size(), mainSize);

    rescaleWindows(w.form.startupForms(), 48, 96);
    EXPECT_EQ(w.form.size(), mainSize * 2);
    EXPECT_EQ(add.property("designPosition").toPoint(), design * 2);
    EXPECT_EQ(w.ui.DeviceSelect->minimumSize(), deviceMinimum * 2);

    // A control placed by hand moves and grows with the window.
    QWidget panel;
    panel.resize(200, 100);
    auto* placed = new QLabel("x", &panel);
    placed->setGeometry(10, 20, 30, 40);
    // 120 to 96 scales by 0.8, so 10,20,30,40 becomes 8,16,24,32 and 200×100 becomes 160×80.
    rescaleWindow(panel, 120, 96);
    EXPECT_EQ(placed->geometry(), QRect(8, 16, 24, 32));
    EXPECT_EQ(panel.size(), QSize(160, 80));
}

} // namespace
} // namespace vesk
