#include "base/Clock.h"
#include "base/IniFile.h"
#include "link/UnitTypes.h"
#include "readers/zl9/gui/TZL9Form.h"
#include "session/DeviceContext.h"
#include "session/gui/LinkWorker.h"
#include "shell/gui/TMainForm.h"
#include "sim/Demo.h"
#include "sim/Installation.h"
#include "sim/SimAdapterSource.h"
#include "unitlist/UnitTypeRegistry.h"
#include "widgets/gui/TCheckGroup.h"

#include "support/DialogScript.h"
#include "support/FindControl.h"
#include "support/GoldenFile.h"
#include "support/QtPrint.h"
#include "support/gui/WindowDump.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The ZL9 window as the program has it: created by the main window, showing the selected unit.
struct Zl9Window {
    VirtualClock clock;
    test::DialogScript dialogs;
    TMainForm main{clock};
    UnitList& units = main.context().units;
    TZL9Form* form = nullptr;

    Zl9Window() {
        main.setDialogRunner(dialogs.runner());
        main.createRemainingForms();
        form = dynamic_cast<TZL9Form*>(main.unitWindow(UnitZL9));
        form->setDialogRunner(dialogs.runner());
    }
    ~Zl9Window() { main.worker().waitUntilIdle(); }

    void addZl9(int id) {
        TSeznamZarizeni& unit = units.appendFoundUnit(id, UnitZL9);
        unit.settings = UnitTypeRegistry::instance().find(UnitZL9)->newSettings();
        main.refreshUnitList();
    }
    TZL9& record(size_t index) { return *units[index].settingsAs<TZL9>(); }
    void open(int row) {
        main.findChild<QListWidget*>("Vypis")->setCurrentRow(row);
        main.VypisClick();
        main.worker().waitUntilIdle();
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
    void change() { find<QPushButton>("ZmenitButton").click(); }
};

TEST(TZL9Form, MatchesItsGoldenDump) {
    Zl9Window w;
    EXPECT_TRUE(test::matchesGoldenFile(test::dumpWindow(*w.form, {.fileKeys = true}),
                                        "readers/zl9/gui/golden/TZL9Form.txt"));
}

TEST(TZL9Form, RelayChoicesShareOneByte) {
    Zl9Window w;
    w.addZl9(12);
    w.open(0);
    auto choose = [&](const char* combo, const QString& item) {
        auto& box = w.find<QComboBox>(combo);
        box.setCurrentIndex(box.findText(item));
    };
    choose("ReleCodeACB", QStringLiteral("Změna"));
    choose("ReleCodeBCB", QStringLiteral("Sepnutí"));
    w.find<QComboBox>("DReleBCB3").setCurrentIndex(8);
    w.type("CodeEdit", "000000");
    w.change();
    ASSERT_TRUE(w.form->changed()) << w.dialogs.boxes.join('|').toStdString();
    EXPECT_EQ(w.record(0).ReleCode, 0x34);
    EXPECT_EQ(w.record(0).DidRele3, 0x80);

    w.form->ShowZl9Record(TZL9{});
    w.open(0);
    EXPECT_EQ(w.find<QComboBox>("ReleCodeACB").currentText(), QStringLiteral("Změna"));
    EXPECT_EQ(w.find<QComboBox>("ReleCodeBCB").currentText(), QStringLiteral("Sepnutí"));
}

// Each bad value stops "Změnit" with its message and leaves the record as it was.
TEST(TZL9Form, ChangeStopsAtTheFirstBadControl) {
    const struct {
        const char* control;
        const char* text;
        const char* message;
    } cases[] = {
        {"IDEdit", "255", "Chybně zadané ID (1-254)"},
        {"CasReleAEdit", "6553.6", "Chyba - Čas relé A (0.0-6553.5)"},
        {"ReleCodeACB", "16", "Chyba - Zadání kódu A (0-15)"},
        {"DReleBCB2", "16", "Chyba - Doplňková ID/Relé B/2 (0-15)"},
        {"CodeEdit", "12345", "Číselný kód musí mít 6 znaků"},
    };
    for (const auto& c : cases) {
        Zl9Window w;
        w.addZl9(12);
        w.open(0);
        const TZL9 before = w.record(0);
        w.type(c.control, QString::fromUtf8(c.text));
        w.change();
        EXPECT_EQ(w.dialogs.boxes, QStringList{QString::fromUtf8(c.message)}) << c.control;
        EXPECT_FALSE(w.form->changed()) << c.control;
        EXPECT_EQ(w.record(0), before) << c.control;
    }
}

// A code with a character that is no digit is stored only when the user allows it.
TEST(TZL9Form, KeypadCodeWithANonDigitNeedsConsent) {
    for (const bool allowed : {true, false}) {
        Zl9Window w;
        w.addZl9(12);
        w.open(0);
        EXPECT_EQ(w.find<QLineEdit>("CodeEdit").echoMode(), QLineEdit::Password);
        EXPECT_EQ(w.find<QLineEdit>("HesloEdit").echoMode(), QLineEdit::Password);
        w.dialogs.answers = {allowed ? QMessageBox::Yes : QMessageBox::No};
        w.type("CodeEdit", "12A456");
        w.change();
        EXPECT_EQ(w.dialogs.boxes, QStringList{QStringLiteral("Chcete povolit neplatné heslo?")});
        EXPECT_EQ(w.form->changed(), allowed);
        const Zl9Code expected = allowed ? Zl9Code{1, 2, 255, 4, 5, 6} : TZL9{}.Code;
        EXPECT_EQ(w.record(0).Code, expected);
        if (allowed) {
            w.find<QLineEdit>("CodeEdit").clear();
            w.open(0);
            EXPECT_EQ(w.find<QLineEdit>("CodeEdit").text(), QStringLiteral("12-456"));
        }
    }
}

TEST(TZL9Form, ShownRecordIsTakenBackUnchanged) {
    Zl9Window w;
    w.addZl9(12);
    TZL9& r = w.record(0);
    r.CasRele1 = 65535;
    r.CasZmeny = 15;
    r.Config = 1 | 512;
    r.NegaceVstupu = 2;
    r.Z2Inputs0 = 3;
    r.ReleOpen = 0x81;
    r.ParamCasovace2 = 0x15;
    r.Akce1 = 18;
    r.Casovac2 = 65535;
    r.DidVirt4 = 40000;
    r.PovolenaIDCall = {1, 2, 3, 4, 5, 6, 7, 250};
    r.Zprava1 = {1, 7, 255, 6, 0, 12};
    r.Code = {9, 8, 7, 6, 5, 4};
    r.TextAlarmu = QStringLiteral("Vloupání!");
    w.open(0);
    EXPECT_EQ(w.find<QLineEdit>("CasReleAEdit").text(), "6553.5");
    EXPECT_EQ(w.find<QLineEdit>("CasZmenyEdit").text(), "1.5");
    EXPECT_TRUE(w.find<QCheckBox>("PovolitHavarieCB").isChecked());
    EXPECT_TRUE(w.find<QCheckBox>("NegaceBCB").isChecked());
    EXPECT_FALSE(w.find<QCheckBox>("NegaceACB").isChecked());
    EXPECT_EQ(w.find<QComboBox>("ReleOpenBCB").currentText(), QStringLiteral("Podle vstupu B"));
    EXPECT_EQ(w.find<QComboBox>("AkceACB").currentText(), QStringLiteral("Relé A a B vypnout"));
    EXPECT_EQ(w.find<TCheckGroup>("ParamCasovaceBCG").mask(), 0x15u);
    EXPECT_EQ(w.find<QLineEdit>("PovolenaIDEdit").text(), "1,2,3,4,5,6,7,250");
    EXPECT_EQ(w.find<QLineEdit>("Zprava1Edit").text(), "0107FF06000C");
    EXPECT_EQ(w.find<QLineEdit>("CodeEdit").text(), "987654");

    const TZL9 shown = r;
    r = TZL9{};
    w.change();
    EXPECT_TRUE(w.form->changed()) << w.dialogs.boxes.join('|').toStdString();
    EXPECT_EQ(w.record(0), shown);

    // The unit keeps 16 bytes of its alarm text.
    w.type("TextAlarmuEdit", QStringLiteral("0123456789ABCDEFGH"));
    w.change();
    EXPECT_EQ(w.record(0).TextAlarmu, QStringLiteral("0123456789ABCDEF"));
}

TEST(TZL9Form, WindowFileRoundTripIsPrivate) {
    QTemporaryDir dir;
    const QString path = dir.filePath("jednotka.ZL9");
    Zl9Window w;
    w.type("CodeEdit", "135790");
    w.type("DVirtEdit2", "1234");
    w.find<QComboBox>("ReleAlarmBCB").setCurrentIndex(5);
    w.find<TCheckGroup>("ParamCasovaceACG").setMask(3);
    w.main.context().currentCodeTable[7] = 0x5A;
    ASSERT_TRUE(w.form->saveToFile(path));
    EXPECT_EQ(QFile::permissions(path) &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions{});
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    EXPECT_EQ(ini.readString(QStringLiteral("Volání"), QStringLiteral("DVirtEdit2")), "1234");
    EXPECT_EQ(ini.readString(QStringLiteral("ZL9"), QStringLiteral("CodeTable")).size(), 512);

    Zl9Window other;
    ASSERT_TRUE(other.form->loadFromFile(path));
    EXPECT_EQ(other.find<QLineEdit>("CodeEdit").text(), "135790");
    EXPECT_EQ(other.find<QLineEdit>("DVirtEdit2").text(), "1234");
    EXPECT_EQ(other.find<QComboBox>("ReleAlarmBCB").currentIndex(), 5);
    EXPECT_EQ(other.find<TCheckGroup>("ParamCasovaceACG").mask(), 3u);
    EXPECT_EQ(other.main.context().currentCodeTable[7], 0x5A);
    EXPECT_TRUE(other.dialogs.boxes.isEmpty()) << other.dialogs.boxes.join('|').toStdString();
}

// The whole road on the demo installation: search, click the ZL9, change values, write them, read
// them back.
TEST(TZL9Form, WriteAndReadBackOnTheDemoInstallation) {
    Zl9Window w;
    w.main.context().currentPassword = QStringLiteral("sifra");
    w.main.context().catalog.addSource(sim::makeDemoAdapterSource(w.clock));
    w.main.DeviceListTimerTimer();
    w.main.worker().waitUntilIdle();
    w.main.DeviceSelectChange(0);
    w.main.worker().waitUntilIdle();
    w.main.ProhledatBtnClick();
    w.main.worker().waitUntilIdle();
    w.dialogs.boxes.clear(); // what the search said about the other units

    std::optional<int> row;
    for (size_t i = 0; i < w.units.size(); ++i)
        if (w.units[i].type == UnitZL9 && w.units[i].id == 12)
            row = static_cast<int>(i);
    ASSERT_TRUE(row) << "the search did not list the ZL9";
    w.open(*row);
    w.type("HesloEdit", "sifra");
    w.find<QPushButton>("ReadButton").click();
    w.main.worker().waitUntilIdle();
    EXPECT_EQ(w.form->loginLevel(), 2);
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();

    w.type("CasReleBEdit", "12.5");
    w.find<QComboBox>("ReleCallACB").setCurrentIndex(3);
    w.type("TextAlarmuEdit", "Poplach");
    w.type("CodeEdit", "246801");
    w.find<QPushButton>("WriteButton").click();
    w.main.worker().waitUntilIdle();
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();

    // The unit restarts after the write; the user reads a moment later.
    w.main.runOperation(nullptr, [](DeviceContext& ctx) { ctx.clock.sleepMs(1000); });
    w.main.worker().waitUntilIdle();
    w.form->ShowZl9Record(TZL9{});
    w.type("HesloEdit", "sifra");
    w.find<QPushButton>("ReadButton").click();
    w.main.worker().waitUntilIdle();
    EXPECT_EQ(w.find<QLineEdit>("CasReleBEdit").text(), "12.5");
    EXPECT_EQ(w.find<QComboBox>("ReleCallACB").currentIndex(), 3);
    EXPECT_EQ(w.find<QLineEdit>("TextAlarmuEdit").text(), "Poplach");
    EXPECT_EQ(w.find<QLineEdit>("CodeEdit").text(), "246801");
    EXPECT_TRUE(w.dialogs.boxes.isEmpty()) << w.dialogs.boxes.join('|').toStdString();
}

// "Přístup" asks before anything is sent; with the programming jumper set the unit forgets its code
// table and password.
TEST(TZL9Form, AccessRecoveryAsksFirst) {
    for (const bool confirmed : {false, true}) {
        Zl9Window w;
        auto source = sim::makeDemoAdapterSource(w.clock);
        static_cast<sim::SimAdapterSource*>(source.get())->installation().unit(12)->setJumper(true);
        w.main.context().catalog.addSource(std::move(source));
        w.main.DeviceListTimerTimer();
        w.main.worker().waitUntilIdle();
        w.main.DeviceSelectChange(0);
        w.main.worker().waitUntilIdle();
        w.addZl9(12);
        w.open(static_cast<int>(w.units.size()) - 1);
        w.dialogs.boxes.clear();
        w.dialogs.answers = {confirmed ? QMessageBox::Yes : QMessageBox::No};
        w.find<QPushButton>("PristupBtn").click();
        w.main.worker().waitUntilIdle();
        ASSERT_FALSE(w.dialogs.boxes.isEmpty());
        EXPECT_TRUE(
            w.dialogs.boxes[0].startsWith(QStringLiteral("Opravdu chcete vymazat šifrovací tabulku")));
        EXPECT_EQ(w.dialogs.boxes.size(), 1) << w.dialogs.boxes.join('|').toStdString();
    }
}

} // namespace
} // namespace vesk
