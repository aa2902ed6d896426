/*
 * GUI tests of the version 1 controller window (TArdelForm) and its backlight window
 * (TPodsvetleniForm), driven through TMainForm with a scripted dialog runner and a virtual clock.
 * ArdelWindow builds the main window and finds the controller form. On request it plugs in the
 * demo adapter source and searches the bus, or also selects the controller's USB port. Tests click
 * buttons, call idle() so that work queued on the link worker finishes, and then compare the
 * recorded message boxes, the page's controls, the unit records and the simulated controller's
 * config bytes.
 */
#include "base/Clock.h"
#include "controllers/ardel1/ArdelV1Operations.h"
#include "controllers/ardel1/ArdelV1Presets.h"
#include "controllers/ardel1/ArdelV1Settings.h"
#include "controllers/ardel1/gui/TArdelForm.h"
#include "controllers/ardel1/gui/TPodsvetleniForm.h"
#include "link/AdapterKinds.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "session/gui/LinkWorker.h"
#include "shell/gui/TMainForm.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/ArdelV1Controller.h"
#include "sim/ArdelV1UsbPort.h"
#include "sim/Demo.h"
#include "sim/Installation.h"
#include "sim/SimAdapterSource.h"

#include "support/DialogScript.h"
#include "support/FindControl.h"
#include "support/GoldenFile.h"
#include "support/QtPrint.h"
#include "support/TestFiles.h"
#include "support/gui/WindowDump.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

constexpr int kSkladId = 2; // the demo's version 1 controller

// The controls of the controller window that the tests reach for.
struct ArdelControls {
    // Every control is looked up by object name once; the window must already exist, which
    // ArdelWindow ensures by calling createRemainingForms first.
    explicit ArdelControls(QWidget& w)
        : DevIDEdit(test::find<QLineEdit>(w, "DevIDEdit")),
          CasZamkuEdit(test::find<QLineEdit>(w, "CasZamkuEdit")),
          OznamEdit(test::find<QLineEdit>(w, "OznamEdit")),
          AutoOpenEdit(test::find<QLineEdit>(w, "AutoOpenEdit")),
          PriblizeniEdit(test::find<QLineEdit>(w, "PriblizeniEdit")),
          PriblizeniOnEdit(test::find<QLineEdit>(w, "PriblizeniOnEdit")),
          PriblizeniOffEdit(test::find<QLineEdit>(w, "PriblizeniOffEdit")),
          PodsvetleniEdit(test::find<QLineEdit>(w, "PodsvetleniEdit")),
          HesloEdit(test::find<QLineEdit>(w, "HesloEdit")), PopisEdit(test::find<QLineEdit>(w, "PopisEdit")),
          AccessSelect(test::find<QComboBox>(w, "AccessSelect")), RKCB(test::find<QComboBox>(w, "RKCB")),
          OdchodCCB(test::find<QCheckBox>(w, "OdchodCCB")), CodedCB(test::find<QCheckBox>(w, "CodedCB")),
          EnableAccessCB(test::find<QCheckBox>(w, "EnableAccessCB")),
          PrecistButton(test::find<QPushButton>(w, "PrecistButton")),
          ZapsatButton(test::find<QPushButton>(w, "ZapsatButton")),
          PotvrditCfgBtn(test::find<QPushButton>(w, "PotvrditCfgBtn")),
          VzorCfgBtn(test::find<QPushButton>(w, "VzorCfgBtn")),
          ProvestR(test::find<QPushButton>(w, "ProvestR")),
          OtevritButton(test::find<QPushButton>(w, "OtevritButton")),
          UlozitButton(test::find<QPushButton>(w, "UlozitButton")),
          PodsvetleniBtn(test::find<QPushButton>(w, "PodsvetleniBtn")),
          HWIDButton(test::find<QPushButton>(w, "HWIDButton")),
          MasterModeEdit(test::find<QLineEdit>(w, "MasterModeEdit")) {}
    QLineEdit *DevIDEdit, *CasZamkuEdit, *OznamEdit, *AutoOpenEdit, *PriblizeniEdit, *PriblizeniOnEdit,
        *PriblizeniOffEdit, *PodsvetleniEdit, *HesloEdit, *PopisEdit;
    QComboBox *AccessSelect, *RKCB;
    QCheckBox *OdchodCCB, *CodedCB, *EnableAccessCB;
    QPushButton *PrecistButton, *ZapsatButton, *PotvrditCfgBtn, *VzorCfgBtn, *ProvestR, *OtevritButton,
        *UlozitButton, *PodsvetleniBtn, *HWIDButton;
    QLineEdit* MasterModeEdit;
};

// The backlight window's controls.
struct PodsvetleniControls {
    explicit PodsvetleniControls(QWidget& w)
        : ZapnutiEdit(test::find<QLineEdit>(w, "ZapnutiEdit")),
          VypnutiEdit(test::find<QLineEdit>(w, "VypnutiEdit")),
          DobaEdit(test::find<QLineEdit>(w, "DobaEdit")), CasEdit(test::find<QLineEdit>(w, "CasEdit")),
          ZapnutiTB(test::find<QSlider>(w, "ZapnutiTB")), VypnutiTB(test::find<QSlider>(w, "VypnutiTB")),
          DobaTB(test::find<QSlider>(w, "DobaTB")), BitBtn3(test::find<QPushButton>(w, "BitBtn3")),
          NastavitBtn(test::find<QPushButton>(w, "NastavitBtn")) {}
    QLineEdit *ZapnutiEdit, *VypnutiEdit, *DobaEdit, *CasEdit;
    QSlider *ZapnutiTB, *VypnutiTB, *DobaTB;
    QPushButton *BitBtn3, *NastavitBtn;
};

// The controller window as the program has it: created by the main window, showing the selected
// unit, with the demo installation behind the configurator when a test asks for it.
struct ArdelWindow {
    // Declared before main because main's initializer takes the clock; units below binds to main's
    // context, so main must come before it too.
    VirtualClock clock;
    test::DialogScript dialogs;
    TMainForm main{clock};
    UnitList& units = main.context().units;
    // Found once among the windows the main form creates; it is not owned here.
    TArdelForm* form = nullptr;
    std::unique_ptr<ArdelControls> u;
    sim::Installation* installation = nullptr;
    // Both pointers stay null unless onTheDemoBus runs; they point into the source owned by the
    // catalog.
    sim::SimAdapterSource* source = nullptr;

    ArdelWindow() {
        // The runner is given to both the main window and the controller form, so boxes from
        // either are recorded in dialogs.
        main.setDialogRunner(dialogs.runner());
        main.createRemainingForms();
        form = dynamic_cast<TArdelForm*>(main.unitWindow(UnitArdelV1));
        u = std::make_unique<ArdelControls>(*form);
        form->setDialogRunner(dialogs.runner());
    }
    // Waits for the worker before the members go away, so no queued operation outlives the window
    // and its context.
    ~ArdelWindow() { idle(); }

    void idle() { main.worker().waitUntilIdle(); }
    TSeznamZarizeni& addUnit(int id, int type = UnitArdelV1) {
        // The list is refreshed so that the new unit gets a row in "Vypis".
        TSeznamZarizeni& unit = units.appendFoundUnit(id, type);
        unit.name = QStringLiteral("Jednotka %1").arg(id);
        main.refreshUnitList();
        return unit;
    }
    void open(int row) {
        // Selecting the row and calling VypisClick opens the unit as a click would; idle lets
        // anything the click started finish.
        main.findChild<QListWidget*>("Vypis")->setCurrentRow(row);
        main.VypisClick();
        idle();
    }
    // A unit id that is not listed falls back to row 0.
    int rowOf(int id) { return static_cast<int>(units.findId(id).value_or(0)); }
    void onTheDemoBus() {
        auto made = sim::makeDemoAdapterSource(clock);
        // The pointer is taken before the move hands ownership to the catalog.
        source = static_cast<sim::SimAdapterSource*>(made.get());
        installation = &source->installation();
        main.context().catalog.addSource(std::move(made));
        // The device list timer lists the demo's devices, device 0 is selected, and the search
        // finds its units. Boxes from those steps are then dropped so that the tests see only
        // their own.
        main.DeviceListTimerTimer();
        idle();
        main.DeviceSelectChange(0);
        idle();
        main.ProhledatBtnClick();
        idle();
        dialogs.boxes.clear();
    }
    // The demo's USB port of the same controller.
    void onTheUsbPort() {
        onTheDemoBus();
        const int port =
            static_cast<int>(main.context().devices.items().indexOf(QStringLiteral("Pristupovy system v.1")));
        ASSERT_GE(port, 0);
        // Switching to the USB port keeps the unit list found on the bus.
        main.DeviceSelectChange(port);
        idle();
        ASSERT_EQ(main.context().link.adapterKind(), AdapterArdelV1Usb);
        dialogs.boxes.clear();
    }
    sim::ArdelV1Controller& controller() {
        // Only valid after onTheDemoBus, since installation is null before.
        return *dynamic_cast<sim::ArdelV1BusFirmware&>(*installation->unit(kSkladId)).controller();
    }
    // Lets the controller finish what it was doing before the next request.
    void pause() {
        // Queues a one-second sleep on the virtual clock through the worker, so the controller's
        // own timing has passed before the next request.
        main.runOperation(nullptr, [](DeviceContext& ctx) { ctx.clock.sleepMs(1000); });
        idle();
    }
    void answerFiles(const QString& path) {
        // Any file dialog gets the path and is accepted, and any other dialog is rejected. That
        // lets save and open commands run without a user.
        dialogs.other = [path](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(path);
                QMetaObject::invokeMethod(files, "accept");
            } else {
                dialog.reject();
            }
        };
    }
    // Joined for printing when a box check fails.
    QString boxes() const { return dialogs.boxes.join(u'|'); }
};

// Captions, hints, items, ranges and file dialogs as the forms have them.
TEST(TArdelForm, MatchesItsGoldenDump) {
    ArdelWindow w;
    // No bus is needed: the dump covers the windows as created.
    EXPECT_TRUE(
        test::matchesGoldenFile(test::dumpWindow(*w.form), "controllers/ardel1/gui/golden/TArdelForm.txt"));
    EXPECT_TRUE(test::matchesGoldenFile(test::dumpWindow(w.form->podsvetleniForm()),
                                        "controllers/ardel1/gui/golden/TPodsvetleniForm.txt"));
}

TEST(TArdelForm, ReadChangeWriteReadBackOnTheDemoBus) {
    ArdelWindow w;
    w.onTheDemoBus();
    const int row = w.rowOf(kSkladId);
    w.open(row);
    w.u->PrecistButton->click();
    w.idle();
    ASSERT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
    EXPECT_EQ(w.u->DevIDEdit->text(), "2");
    // The lock-time byte is shown in tenths: 30 reads as "3.0".
    EXPECT_EQ(w.u->CasZamkuEdit->text(), "3.0");
    EXPECT_EQ(w.u->PopisEdit->text(), "Sklad");
    EXPECT_EQ(w.form->windowTitle(), QStringLiteral("Jednotka Ardel: 2 Sklad"));

    w.u->CasZamkuEdit->setText("4.5");
    w.u->AutoOpenEdit->setText("1.2");
    w.u->PopisEdit->setText("Sklad B");
    w.u->AccessSelect->setCurrentIndex(1);
    w.u->OdchodCCB->setChecked(true);
    w.u->ZapsatButton->click();
    w.idle();
    ASSERT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
    const auto& config = w.controller().config;
    // "4.5" is written as 45 in byte 1, and the auto-open "1.2" as 12 in byte 10.
    EXPECT_EQ(config[1], 45);
    EXPECT_EQ(config[10], 12);
    // Access index 1 sits in byte 6 at V1AccessShift; the exit checkbox sets V1ExitInsteadOfRfid
    // in byte 7.
    EXPECT_EQ((config[6] >> V1AccessShift) & 3, 1);
    EXPECT_TRUE(config[7] & V1ExitInsteadOfRfid);
    EXPECT_EQ(w.controller().name(), QByteArray("Sklad B"));
    // The unit's name follows the written description.
    EXPECT_EQ(w.units[static_cast<size_t>(row)].name, QStringLiteral("Sklad B"));

    // Read back into a page that shows something else.
    w.pause();
    // The page is changed before the read, so each check below passes only if the read refills
    // that control.
    w.u->CasZamkuEdit->setText("9.9");
    w.u->AutoOpenEdit->setText("0.0");
    w.u->AccessSelect->setCurrentIndex(3);
    w.u->OdchodCCB->setChecked(false);
    w.u->PrecistButton->click();
    w.idle();
    EXPECT_EQ(w.u->CasZamkuEdit->text(), "4.5");
    EXPECT_EQ(w.u->AutoOpenEdit->text(), "1.2");
    EXPECT_EQ(w.u->AccessSelect->currentIndex(), 1);
    EXPECT_TRUE(w.u->OdchodCCB->isChecked());
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
}

// The same page over the controller's own USB port: the read unlocks with the unit's password.
TEST(TArdelForm, ReadChangeWriteOverTheUsbPort) {
    ArdelWindow w;
    w.onTheUsbPort();
    const int row = w.rowOf(kSkladId);
    w.open(row);
    w.u->PrecistButton->click();
    w.idle();
    ASSERT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
    EXPECT_EQ(w.u->PopisEdit->text(), "Sklad");
    // Master-mode time 9 lands in config byte 12, and the proximity on-time 18 in byte 3.
    w.u->MasterModeEdit->setText("9");
    w.u->PriblizeniOnEdit->setText("18");
    w.u->ZapsatButton->click();
    w.idle();
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
    EXPECT_EQ(w.controller().config[12], 9);
    EXPECT_EQ(w.controller().config[3], 18);
}

// The checks of "Potvrdit modifikace" in the page's order: each case breaks one control of a good
// page; nothing is stored on a refusal and the bad control gets the focus.
TEST(TArdelForm, ChecksStopAtTheFirstBadControl) {
    const struct {
        const char* control;
        const char* text;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"DevIDEdit", "0", "Nesprávně zadané DevID (1 - 254)"},
        {"DevIDEdit", "255", "Nesprávně zadané DevID (1 - 254)"},
        {"DevIDEdit", "3", "DevID 3 již v systému existuje"},
        {"DevIDEdit", "2", nullptr}, // its own ID
        {"CasZamkuEdit", "0.04", "Nesprávně zadaný čas zámku (0.1 - 25.5)"},
        {"CasZamkuEdit", "25.54", nullptr},
        {"CasZamkuEdit", "25.56", "Nesprávně zadaný čas zámku (0.1 - 25.5)"},
        {"OznamEdit", "256", "Nesprávně zadané oznamování (0 - 255)"},
        {"NesmazEdit", "x", "Nesprávně zadaný počet nesmazatelných karet (0 - 255)"},
        {"AutoOpenEdit", "25.5", nullptr},
        {"AutoOpenEdit", "25.56", "Nesprávně zadaná doba nouzového otevření (0 - 25.5)"},
        {"AutoOpenEdit", "-0.1", "Nesprávně zadaná doba nouzového otevření (0 - 25.5)"},
        {"SoundAOEdit", "300", "Nesprávně zadaný zvuk pro nouzové otevření (0 - 255)"},
        {"PriblizeniEdit", "4", "Nesprávně zadaný čas měření přiblízení (5 - 255)"},
        {"PriblizeniOnEdit", "20", nullptr}, // equal to the measuring time
        {"PriblizeniOnEdit", "21", "Nesprávně zadaný čas zapnutí podsvětlení (6 - Čas měření přiblížení)"},
        {"PriblizeniOffEdit", "15",
         "Nesprávně zadaný čas vypnutí podsvětlení (5 - Čas zapnutí podsvětlení-1)"},
        {"PriblizeniOffEdit", "14", nullptr},
        {"PodsvetleniEdit", "0", "Nesprávně zadaný čas podsvětlení (1 - 255)"},
        {"MasterModeEdit", "256", "Nesprávně zadaný čas konce master módu (0 - 255)"},
    };
    // Unit 3 makes DevID 3 a duplicate, while 2 is the opened unit's own ID.
    ArdelWindow w;
    w.addUnit(kSkladId);
    w.addUnit(3);
    w.open(0);
    // Shown so that the refused control can actually take focus.
    w.form->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " = " + c.text);
        // The config is reset and showUnit refills the page, so every case starts from the same
        // accepted page. A refusal is then seen as the config staying at TKonfigurace{}.
        w.units[0].config = {};
        w.form->showUnit(0);
        // NesmazEdit and SoundAOEdit are not in ArdelControls and are reached by name here.
        w.form->findChild<QLineEdit*>(QString::fromLatin1(c.control))->setText(QString::fromUtf8(c.text));
        w.dialogs.boxes.clear();
        w.u->PotvrditCfgBtn->click();
        w.idle();
        if (!c.message) {
            EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
            // A nonzero DevID shows that confirm stored the page.
            EXPECT_NE(w.units[0].config.DevID, 0);
            continue;
        }
        EXPECT_EQ(w.dialogs.boxes, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(w.units[0].config, TKonfigurace{});
        EXPECT_EQ(w.form->focusWidget(), w.form->findChild<QWidget*>(QString::fromLatin1(c.control)));
    }
}

// The stored numbers of a confirmed page: tenths, flag bytes, the pending texts.
TEST(TArdelForm, ConfirmStoresThePage) {
    ArdelWindow w;
    const QString password = w.addUnit(kSkladId).password;
    w.open(0);
    w.u->DevIDEdit->setText("7");
    // "25.54" is taken to tenths as 255, the top of the range; "25.56" would give 256 and is
    // refused in the checks test.
    w.u->CasZamkuEdit->setText("25.54");
    w.u->HesloEdit->setText("nove");
    w.u->PopisEdit->setText("Brana");
    // Every checkbox on the form is ticked, so the flag bytes below hold every bit the page can
    // set.
    for (QCheckBox* box : w.form->findChildren<QCheckBox*>())
        box->setChecked(true);
    w.u->AccessSelect->setCurrentIndex(2);
    w.u->PotvrditCfgBtn->click();
    w.idle();
    const TKonfigurace& k = w.units[0].config;
    EXPECT_EQ(k.DevID, 7);
    EXPECT_EQ(w.units[0].id, kSkladId); // the unit moves only when the write reaches it
    EXPECT_EQ(k.CasZamku, 255);
    EXPECT_EQ(k.Config1, 0xFF & ~0x10);
    EXPECT_EQ(k.Config2, 0x0F);
    EXPECT_EQ(k.KHeslo, "nove");
    EXPECT_EQ(k.KPopis, "Brana");
    EXPECT_EQ(w.units[0].password, password); // still what the controller holds
}

TEST(TArdelForm, EncipheredWriteKeepsNameAndPassword) {
    ArdelWindow w;
    w.onTheDemoBus();
    // Enciphers the controller's bus before the page reads it.
    w.controller().config[6] |= V1Coded;
    const int row = w.rowOf(kSkladId);
    w.open(row);
    w.u->PrecistButton->click();
    w.idle();
    ASSERT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
    const QString password = w.units[static_cast<size_t>(row)].password;

    w.u->CasZamkuEdit->setText("6.0");
    w.u->PopisEdit->setText("Jiny popis");
    w.u->HesloEdit->setText("jine");
    w.u->ZapsatButton->click();
    w.idle();
    // The only box is the NumbersOnly note.
    EXPECT_EQ(w.dialogs.boxes, QStringList{V1SettingsWriteNote(V1SettingsWrite::NumbersOnly)});
    // Lock time "6.0" reaches the controller as 60, while name and password stay as they were.
    EXPECT_EQ(w.controller().config[1], 60);
    EXPECT_EQ(w.controller().name(), QByteArray("Sklad"));
    EXPECT_EQ(w.units[static_cast<size_t>(row)].name, QStringLiteral("Sklad"));
    EXPECT_EQ(w.units[static_cast<size_t>(row)].password, password);
}

TEST(TArdelForm, PresetOnTheDemoBus) {
    ArdelWindow w;
    w.onTheDemoBus();
    const int row = w.rowOf(kSkladId);
    w.open(row);
    // A wiring bit is set in byte 7 beforehand to show that the preset keeps it.
    w.controller().config[7] |= V1ExitInsteadOfIButton;
    w.u->RKCB->setCurrentText(QStringLiteral("Závislá jednotka, nezabezpečeno, logování"));
    w.u->ProvestR->click();
    w.idle();
    ASSERT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
    const auto& config = w.controller().config;
    EXPECT_EQ(config[6], V1ReportId | V1ReportName | V1RemoteAccess | (3 << V1AccessShift));
    // The exit-button wiring belongs to the installation and stays.
    EXPECT_EQ(config[7], V1SaveId | V1SaveExternal | V1ExitInsteadOfIButton);
    EXPECT_EQ(config[8], 1);
    // The page shows the preset's value of byte 8 after the write.
    EXPECT_EQ(w.u->OznamEdit->text(), "1");
}

TEST(TArdelForm, SecuredPresetWritesASavedCodeTable) {
    QTemporaryDir dir;
    ArdelWindow w;
    w.onTheDemoBus();
    const int row = w.rowOf(kSkladId);
    w.open(row);
    const QString tablePath = dir.filePath("sklad.CodeTable");
    // The preset's save dialog is answered with this path.
    w.answerFiles(tablePath);
    w.u->RKCB->setCurrentText(QStringLiteral("Samostatný systém, zabezpečeno"));
    w.u->ProvestR->click();
    w.idle();
    ASSERT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
    const QByteArray saved = test::FileBytes(tablePath);
    // The saved file holds exactly the controller's 256-byte code table, and the unit record gets
    // the same table.
    ASSERT_EQ(saved.size(), 256);
    const CodeTable inUnit = w.controller().codeTable();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(inUnit.data()), 256), saved);
    EXPECT_EQ(w.units[static_cast<size_t>(row)].codeTable, inUnit);
    const auto& config = w.controller().config;
    EXPECT_EQ(config[6], V1OpenDoor | V1RemoteAccess | V1Coded);
    EXPECT_TRUE(w.u->CodedCB->isChecked());
    EXPECT_EQ(w.u->AccessSelect->currentIndex(), 0);
}

TEST(TArdelForm, LockedPresetNeedsAMasterCard) {
    ArdelWindow w;
    w.onTheDemoBus();
    const int row = w.rowOf(kSkladId);
    w.open(row);
    // With no cards in the record, the locked preset has no master card to use.
    w.units[static_cast<size_t>(row)].cards.clear();
    bool asked = false;
    // The hook records that the form asked to take cards from the page and returns true, while the
    // list stays empty.
    w.form->takeCardsFromPage_ = [&] { return asked = true; };
    // Yes answers the locked-preset question, so the preset goes on to the master-card check.
    w.dialogs.answers = {QMessageBox::Yes};
    w.u->RKCB->setCurrentText(QStringLiteral("Samostatný systém, nepřístupný"));
    w.u->ProvestR->click();
    w.idle();
    EXPECT_TRUE(asked);
    EXPECT_EQ(w.dialogs.boxes,
              (QStringList{QString::fromUtf8(kV1LockedPresetQuestion), QString::fromUtf8(kV1NoMasterCard)}));
    // The first write went; the code table did not change.
    EXPECT_EQ(w.controller().config[6] & V1Coded, 0);
}

TEST(TArdelForm, PresetsNeedTheConfigurator) {
    ArdelWindow w;
    w.addUnit(kSkladId);
    w.open(0);
    // Without the demo bus there is no configurator, so the preset stops with a box.
    w.u->ProvestR->click();
    w.idle();
    EXPECT_EQ(w.dialogs.boxes, QStringList{QString::fromUtf8(kV1PresetNeedsConfigurator)});
}

// The ".cfg" file: its bytes, and the page it gives back (never the ID; the level sets the box).
TEST(TArdelForm, SettingsFileRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sklad.cfg");
    ArdelWindow w;
    w.addUnit(kSkladId);
    w.open(0);
    // The default page for ID 2, with several fields changed so the file holds non-default values.
    V1SettingsInput page = V1SettingsTexts(DefaultV1Settings(kSkladId, "Sklad", "tajne"), kSkladId);
    page.lockTime = "4.5";
    page.report = "254";
    page.autoOpen = "1.2";
    page.autoOpenSound = "12";
    page.accessLevel = 2;
    page.exitInsteadOfRfid = true;
    w.form->showPage(page);
    w.answerFiles(path);
    w.u->UlozitButton->click();
    w.idle();
    const QByteArray bytes = test::FileBytes(path);
    EXPECT_TRUE(test::matchesGoldenFile(QString::fromUtf8(bytes), "controllers/ardel1/gui/golden/sklad.cfg"));
    // The saved file must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});

    // The page is switched to ID 9 with blanks before opening, so each field checked below must
    // come from the file.
    w.form->showPage(V1SettingsTexts(DefaultV1Settings(9, "", ""), 9));
    // These two controls are changed to show which ones the file sets: the box comes back on
    // through the level, while the backlight time stays.
    w.u->EnableAccessCB->setChecked(false);
    w.u->PodsvetleniEdit->setText("77");
    w.u->OtevritButton->click();
    w.idle();
    const V1SettingsInput back = w.form->pageInput();
    // The ID on the page stays 9; it is never taken from the file.
    EXPECT_EQ(back.devId, "9");
    EXPECT_EQ(back.lockTime, "4.5");
    EXPECT_EQ(back.report, "254");
    EXPECT_EQ(back.password, "tajne");
    EXPECT_EQ(back.description, "Sklad");
    EXPECT_EQ(back.autoOpen, "1.2");
    EXPECT_EQ(back.autoOpenSound, "12");
    EXPECT_EQ(back.accessLevel, 2);
    EXPECT_TRUE(back.remoteAccess);
    EXPECT_TRUE(back.exitInsteadOfRfid);
    EXPECT_EQ(back.backlightTime, "77");   // not in the file
    EXPECT_EQ(w.units[0].config.DevID, 0); // opening alone does not touch the unit
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
}

// "Vzor": the other version 1 controllers take the settings and keep their IDs; the rest stays.
TEST(TArdelForm, TemplateCopiesToControllersOfTheSameVersion) {
    ArdelWindow w;
    w.addUnit(kSkladId);
    w.addUnit(3);
    w.addUnit(1, UnitArdel2015);
    w.addUnit(5, UnitReaderInterface);
    // Kept to show that the Ardel2015 unit's config is untouched.
    const TKonfigurace v2Before = w.units[2].config;
    w.open(0);
    w.u->CasZamkuEdit->setText("7.5");
    // Yes answers the template question; the second box is the report.
    w.dialogs.answers = {QMessageBox::Yes};
    w.u->VzorCfgBtn->click();
    w.idle();
    ASSERT_EQ(w.dialogs.boxes.size(), 2);
    EXPECT_TRUE(w.dialogs.boxes[1].contains(QStringLiteral("do 1 zařízení")));
    EXPECT_TRUE(w.dialogs.boxes[1].contains(QStringLiteral("(2)")));
    EXPECT_EQ(w.units[1].config.CasZamku, 75);
    // The other version 1 unit keeps its DevID, which is still 0 since it was never read.
    EXPECT_EQ(w.units[1].config.DevID, 0);
    EXPECT_EQ(w.units[2].config, v2Before);

    // No: nothing is taken.
    w.dialogs.boxes.clear();
    w.u->CasZamkuEdit->setText("1.0");
    // Answering No leaves unit 1 at the earlier 75.
    w.dialogs.answers = {QMessageBox::No};
    w.u->VzorCfgBtn->click();
    w.idle();
    EXPECT_EQ(w.units[1].config.CasZamku, 75);
}

// "HW-ID" moves the controller on the bus, and the record's DevID follows so that the next write
// does not move it back.
TEST(TArdelForm, HwIdMovesTheControllerAndItsDevId) {
    ArdelWindow w;
    w.onTheDemoBus();
    const int row = w.rowOf(kSkladId);
    w.open(row);
    w.u->PrecistButton->click();
    w.idle();
    // The new ID is typed into the page and sent with the HW-ID button.
    w.u->DevIDEdit->setText("77");
    w.u->HWIDButton->click();
    w.idle();
    EXPECT_EQ(w.dialogs.boxes, QStringList{QStringLiteral("Nové ID zařízení úspěšně změněno")});
    // Both the record's id and its DevID become 77, and the installation now has a unit at 77.
    EXPECT_EQ(w.units[static_cast<size_t>(row)].id, 77);
    EXPECT_EQ(w.units[static_cast<size_t>(row)].config.DevID, 77);
    EXPECT_EQ(w.u->DevIDEdit->text(), "77");
    EXPECT_NE(w.installation->unit(77), nullptr);
}

TEST(TPodsvetleniForm, StandardAndSetOverTheUsbPort) {
    ArdelWindow w;
    w.onTheUsbPort();
    w.open(w.rowOf(kSkladId));
    // The simulated controller is given a master card before the backlight window works with it.
    w.controller().presentMasterCard();
    TPodsvetleniForm& form = w.form->podsvetleniForm();
    PodsvetleniControls p(form);
    p.ZapnutiEdit->setText("100");
    // setText does not emit textEdited, so the signal is sent by hand to drive the slider as
    // typing would.
    emit p.ZapnutiEdit->textEdited("100");
    EXPECT_EQ(p.ZapnutiTB->value(), 255);
    // The standard button sets 75 % and 25 %, which are 191 and 64 on the sliders, with measuring
    // time and backlight time of 20.
    p.BitBtn3->click();
    EXPECT_EQ(p.ZapnutiEdit->text(), "75");
    EXPECT_EQ(p.VypnutiEdit->text(), "25");
    EXPECT_EQ(p.ZapnutiTB->value(), 191);
    EXPECT_EQ(p.VypnutiTB->value(), 64);
    EXPECT_EQ(p.DobaEdit->text(), "20");
    EXPECT_EQ(p.CasEdit->text(), "20");

    // The live measurement: each tick is one reading on the link thread.
    form.show();
    w.idle();
    EXPECT_TRUE(form.measurementTimer().isActive());
    form.TimerTimer();
    w.idle();
    EXPECT_TRUE(form.gaugeActive());
    // A silent controller turns the gauge grey, without a box.
    auto port = std::dynamic_pointer_cast<sim::ArdelV1UsbPort>(w.source->device("Pristupovy system v.1"));
    ASSERT_NE(port, nullptr);
    // A silent port turns the gauge inactive without a box; silence is turned off again before the
    // set.
    port->faults.silent = true;
    form.TimerTimer();
    w.idle();
    EXPECT_FALSE(form.gaugeActive());
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
    port->faults.silent = false;

    // Moving the slider updates the edit at once, without the worker.
    p.DobaTB->setValue(40);
    EXPECT_EQ(p.DobaEdit->text(), "40");
    p.NastavitBtn->click();
    w.idle();
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.boxes().toStdString();
    const auto& config = w.controller().config;
    // Measuring time 40 scales the standard positions to 30 and 10; the main page's controls take
    // the same values.
    EXPECT_EQ(config[2], 40);
    EXPECT_EQ(config[3], 30); // 40 × 191 / 255
    EXPECT_EQ(config[4], 10); // 40 × 64 / 255
    EXPECT_EQ(config[5], 20);
    EXPECT_EQ(w.u->PriblizeniEdit->text(), "40");
    EXPECT_EQ(w.u->PriblizeniOnEdit->text(), "30");
    EXPECT_EQ(w.u->PriblizeniOffEdit->text(), "10");
    EXPECT_EQ(w.u->PodsvetleniEdit->text(), "20");
    EXPECT_TRUE(form.measurementTimer().isActive());
    // Closing the window stops the measurement timer.
    form.close();
    EXPECT_FALSE(form.measurementTimer().isActive());
}

TEST(TPodsvetleniForm, OnlyOnTheUsbPort) {
    ArdelWindow w;
    w.addUnit(kSkladId);
    w.open(0);
    // Opened without the USB port, the button shows the box and does not open the window.
    w.u->PodsvetleniBtn->click();
    EXPECT_EQ(w.dialogs.boxes, QStringList{QString::fromUtf8(kProximityNeedsUsb)});
}

} // namespace
} // namespace vesk
