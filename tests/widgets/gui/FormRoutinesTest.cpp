/*
 * Checks the form routines. The first group stores a window's controls into an IniFile, one
 * section per tab sheet named by its title and one key per control named by its object name, and
 * restores them later. The others validate range edits and combos, bring an invalid control into
 * view with focus, and parse byte lists, hex messages and digit strings. Every report goes to a
 * ScriptedInteraction, whose recorded messages the tests compare. TestForm builds one window with
 * a control of each kind, fill gives those controls known values, and most tests save one TestForm
 * and load into a fresh one.
 */
#include "widgets/gui/FormRoutines.h"

#include "base/IniFile.h"
#include "widgets/gui/TCheckGroup.h"
#include "widgets/gui/TFloatRangeEdit.h"
#include "widgets/gui/TRadioGroup.h"
#include "widgets/gui/TRangeEdit.h"

#include "support/QtPrint.h"
#include "support/ScriptedInteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace vesk {
namespace {

using Bytes = std::vector<uint8_t>;

// A unit window in miniature: two tab sheets with one control of every kind, a group box whose
// contents are not stored, a control kept out of the files by its tag, one control of a class
// the files do not know, and an edit directly on the window.
struct TestForm {
    QDialog window;
    QTabWidget* tabs;
    QWidget* konfigurace;
    QWidget* otevirani;
    TRangeEdit* oznamovat;
    TFloatRangeEdit* casRele;
    QLineEdit* popis;
    QComboBox* nahrada;
    QPlainTextEdit* klic;
    QCheckBox* autoOpen;
    TRangeEdit* id;
    QLineEdit* vnitrni;
    TRadioGroup* rezim;
    QSpinBox* pocet;
    QDoubleSpinBox* cas;
    TCheckGroup* dny;
    QSlider* hlasitost;
    QLineEdit* formEdit;
    // Counts itemIndexChanged emissions from RezimRG, so that loading can be shown to set the
    // index without firing the signal.
    int rezimSignals = 0;

    TestForm() {
        window.setObjectName("TTestForm");
        auto* layout = new QVBoxLayout(&window);
        // The tab widget and FormEdit sit directly on the window. The section names come from the
        // tab titles Konfigurace and Otevírání, not from the page object names.
        tabs = add<QTabWidget>(layout, "PageControl1");
        formEdit = add<QLineEdit>(layout, "FormEdit");

        konfigurace = new QWidget;
        konfigurace->setObjectName("KonfiguraceTS");
        tabs->addTab(konfigurace, QStringLiteral("Konfigurace"));
        auto* k = new QVBoxLayout(konfigurace);
        oznamovat = add<TRangeEdit>(k, "OznamovatEdit");
        oznamovat->setRange(0, 255);
        casRele = add<TFloatRangeEdit>(k, "CasReleEdit");
        casRele->setRange(0.1, 6553.5);
        popis = add<QLineEdit>(k, "PopisEdit");
        nahrada = add<QComboBox>(k, "NahradaCB");
        nahrada->setEditable(true);
        nahrada->addItems({QStringLiteral("Žádná"), QStringLiteral("Jedna")});
        klic = add<QPlainTextEdit>(k, "KlicMemo");
        autoOpen = add<QCheckBox>(k, "AutoOpenCB");
        add<QLabel>(k, "Label1")->setText("Oznamovat");
        add<QPushButton>(k, "ReadButton");
        auto* group = add<QGroupBox>(k, "SkupinaGB");
        // Parented to the group box without a layout; a full save leaves it out.
        vnitrni = new QLineEdit(group);
        vnitrni->setObjectName("VnitrniEdit");
        id = add<TRangeEdit>(k, "IDEdit");
        // The tag -1000 keeps this edit out of the files. Its preset text in the load test shows
        // that it stays untouched.
        id->setProperty("tag", -1000);

        otevirani = new QWidget;
        otevirani->setObjectName("OteviraniTS");
        tabs->addTab(otevirani, QStringLiteral("Otevírání"));
        auto* o = new QVBoxLayout(otevirani);
        rezim = add<TRadioGroup>(o, "RezimRG");
        rezim->setItems({"Text", "Hex"});
        QObject::connect(rezim, &TRadioGroup::itemIndexChanged, [this] { ++rezimSignals; });
        pocet = add<QSpinBox>(o, "PocetSE");
        pocet->setRange(0, 100);
        cas = add<QDoubleSpinBox>(o, "CasFSE");
        cas->setDecimals(1);
        dny = add<TCheckGroup>(o, "DnyCG");
        dny->setItems({"Po", "Út", "St"});
        hlasitost = add<QSlider>(o, "HlasitostTB");
    }

    // Adding to a layout reparents the widget to the layout's widget, so the window owns and
    // deletes every control made here.
    template <typename W> W* add(QBoxLayout* layout, const char* name) {
        auto* w = new W;
        w->setObjectName(QString::fromUtf8(name));
        layout->addWidget(w);
        return w;
    }

    // Values the save test expects back: index 1 of NahradaCB is stored as its text Jedna, and
    // mask 5 (binary 101) checks Po and St. VnitrniEdit and IDEdit are filled as well, even though
    // neither appears in the file.
    void fill() {
        oznamovat->setText("7");
        casRele->setText("2.5");
        popis->setText(QStringLiteral("Vchod = hlavní"));
        nahrada->setCurrentIndex(1);
        klic->setPlainText("00 11\n22 33");
        autoOpen->setChecked(true);
        vnitrni->setText("nikdy");
        id->setText("12");
        rezim->setItemIndex(1);
        pocet->setValue(5);
        cas->setValue(1.5);
        dny->setMask(5);
    }
};

TEST(FormRoutines, SaveFormToIniStoresTheControlsOfTabSheets) {
    TestForm form;
    form.fill();
    test::ScriptedInteraction ui;
    IniFile ini;
    // Within a sheet, keys follow layout order. The label, the push button, the group box with its
    // edit, the tagged edit and FormEdit on the window produce no keys. Memo lines are joined with
    // a space, a check box is stored as 1, and the radio group is stored as its index.
    SaveFormToIni(ui, form.window, ini);

    // Only the double spin box writes its value with the system locale's decimal point; the float
    // range edit's text is stored as typed.
    const QString point = QLocale::system().decimalPoint();
    const QString expected = QStringLiteral("[Konfigurace]\n"
                                            "OznamovatEdit=7\n"
                                            "CasReleEdit=2.5\n"
                                            "PopisEdit=Vchod = hlavní\n"
                                            "NahradaCB=Jedna\n"
                                            "KlicMemo=00 11 22 33\n"
                                            "AutoOpenCB=1\n"
                                            "\n"
                                            "[Otevírání]\n"
                                            "RezimRG=1\n"
                                            "PocetSE=5\n"
                                            "CasFSE=1") +
                             point + QStringLiteral("5\nDnyCG=5\n");
    // LF endings keep the comparison independent of the platform. A blank line separates the
    // sections.
    EXPECT_EQ(QString::fromUtf8(ini.serialize(IniFile::LineEnding::Lf)), expected);

    // The slider is a class the files do not know: reported once, the rest is still stored.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Chyba programátora"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Neuložena položka:HlasitostTB"));
}

TEST(FormRoutines, LoadFormFromIniRestoresWithoutFiringTheRadioGroup) {
    TestForm saved;
    saved.fill();
    test::ScriptedInteraction ui;
    IniFile ini;
    SaveFormToIni(ui, saved.window, ini);

    TestForm form;
    form.vnitrni->setText("zůstane");
    // Preset to show that a load does not touch controls the save left out.
    form.id->setText("3");
    form.rezimSignals = 0;
    LoadFormFromIni(ui, form.window, ini);
    EXPECT_EQ(form.oznamovat->text(), QStringLiteral("7"));
    // The float range edit reads in tenths: the stored 2.5 becomes 25.
    EXPECT_EQ(form.casRele->intValue(), 25);
    EXPECT_EQ(form.popis->text(), QStringLiteral("Vchod = hlavní"));
    EXPECT_EQ(form.nahrada->currentIndex(), 1);
    EXPECT_EQ(form.klic->toPlainText(), QStringLiteral("00 11 22 33"));
    EXPECT_TRUE(form.autoOpen->isChecked());
    EXPECT_EQ(form.rezim->itemIndex(), 1);
    // Restoring index 1 must not emit itemIndexChanged.
    EXPECT_EQ(form.rezimSignals, 0);
    EXPECT_EQ(form.pocet->value(), 5);
    EXPECT_DOUBLE_EQ(form.cas->value(), 1.5);
    EXPECT_EQ(form.dny->mask(), 5u);
    EXPECT_EQ(form.vnitrni->text(), QStringLiteral("zůstane"));
    EXPECT_EQ(form.id->text(), QStringLiteral("3"));
    // Loading reports the unknown slider class with its own message, just as saving does.
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("Nenačtena položka:HlasitostTB"));
}

TEST(FormRoutines, LoadingKeepsControlsWhoseKeysAreMissing) {
    TestForm form;
    form.fill();
    test::ScriptedInteraction ui;
    IniFile ini;
    // Only the section name differs from Konfigurace, so no key matches and every filled value
    // survives.
    ini.parse("[Jiná sekce]\nOznamovatEdit=99\n");
    LoadFormFromIni(ui, form.window, ini);
    EXPECT_EQ(form.oznamovat->text(), QStringLiteral("7"));
    EXPECT_EQ(form.nahrada->currentIndex(), 1);
    EXPECT_TRUE(form.autoOpen->isChecked());
    EXPECT_EQ(form.rezim->itemIndex(), 1);
    EXPECT_EQ(form.dny->mask(), 5u);

    // Typed combo text that is no item, a check box and a spin box from one section.
    ini.parse("[Konfigurace]\nNahradaCB=17\nAutoOpenCB=0\n[Otevírání]\nPocetSE=500\n");
    LoadFormFromIni(ui, form.window, ini);
    // Text that matches no item leaves no current index but stays as the combo's edit text.
    EXPECT_EQ(form.nahrada->currentIndex(), -1);
    EXPECT_EQ(form.nahrada->currentText(), QStringLiteral("17"));
    EXPECT_FALSE(form.autoOpen->isChecked());
    EXPECT_EQ(form.pocet->value(), 100); // the spin box keeps its own range
    // PopisEdit has no key in either parse, so its filled text stays.
    EXPECT_EQ(form.popis->text(), QStringLiteral("Vchod = hlavní"));
}

TEST(FormRoutines, SingleControlsAndTheirSkipRules) {
    TestForm form;
    form.fill();
    test::ScriptedInteraction ui;
    IniFile ini;
    // Saves control by control into one section instead of by sheet, which shows which controls
    // designerControls hands out.
    for (QWidget* w : designerControls(form.window))
        SaveControlToIni(ui, *w, ini, "Konfigurace");
    // Every designed control is considered, the tagged edit and Qt's own children are not.
    const QStringList keys = ini.keys("Konfigurace");
    EXPECT_TRUE(keys.contains("FormEdit"));
    EXPECT_TRUE(keys.contains("VnitrniEdit"));
    EXPECT_FALSE(keys.contains("IDEdit"));
    EXPECT_FALSE(keys.contains("Label1"));
    EXPECT_FALSE(keys.contains("SkupinaGB"));
    // Widgets that Qt creates for its own use, named with a qt_ prefix, must never become keys.
    for (const QString& k : keys)
        EXPECT_FALSE(k.startsWith("qt_")) << k.toStdString();
    EXPECT_EQ(ui.messageTexts(), QStringList{"Neuložena položka:HlasitostTB"});

    // An unnamed value control cannot have a key.
    QLineEdit unnamed;
    SaveControlToIni(ui, unnamed, ini, "Konfigurace");
    // The key is empty, so the report ends right after the colon.
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("Neuložena položka:"));
}

TEST(FormRoutines, CheckRangeEditsReportTheRangeAndFocusTheSheet) {
    TestForm form;
    // The window is shown and made active so that focusWidget reflects the focus the check moves.
    form.window.show();
    QApplication::setActiveWindow(&form.window);
    test::ScriptedInteraction ui;
    int32_t value = -5;

    form.oznamovat->setText("300");
    form.tabs->setCurrentIndex(1);
    // Sheet 1 is current while the edit lies on sheet 0. The failed check must switch the sheet
    // back and focus the edit.
    EXPECT_FALSE(CheckRangeEdit(ui, *form.oznamovat, "Oznamovat", value));
    // A failed check leaves the output value as it was.
    EXPECT_EQ(value, -5);
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("Chyba - Oznamovat (0-255)"));
    EXPECT_EQ(ui.messages.back().kind, MessageKind::Error);
    EXPECT_EQ(form.tabs->currentIndex(), 0);
    EXPECT_EQ(form.window.focusWidget(), form.oznamovat);

    form.oznamovat->setText("255");
    // The upper bound itself passes.
    EXPECT_TRUE(CheckRangeEdit(ui, *form.oznamovat, "Oznamovat", value));
    EXPECT_EQ(value, 255);

    form.casRele->setText("0.0");
    // 0.0 is below the minimum 0.1. The message shows the float limits and not the tenths.
    EXPECT_FALSE(CheckFloatRangeEdit(ui, *form.casRele, QStringLiteral("Čas relé"), value));
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("Chyba - Čas relé (0.1-6553.5)"));
    form.casRele->setText("0.25");
    form.casRele->setMinRange(0);
    EXPECT_TRUE(CheckFloatRangeEdit(ui, *form.casRele, QStringLiteral("Čas relé"), value));
    // The minimum is lowered after the text is set, so the check uses the new range. 0.25 then
    // reads as 2 tenths.
    EXPECT_EQ(value, 2);
}

TEST(FormRoutines, FocusInvalidControlByParent) {
    TestForm form;
    form.window.show();
    QApplication::setActiveWindow(&form.window);

    form.tabs->setCurrentIndex(0);
    // PocetSE is on sheet 1 while sheet 0 is current, so the tab must switch before the spin box
    // can take focus.
    FocusInvalidControl(*form.pocet);
    EXPECT_EQ(form.tabs->currentWidget(), form.otevirani);
    EXPECT_EQ(form.window.focusWidget(), form.pocet);

    // A control directly on the window has no sheet to switch and simply takes focus.
    FocusInvalidControl(*form.formEdit);
    EXPECT_EQ(form.window.focusWidget(), form.formEdit);

    form.tabs->setCurrentIndex(1);
    FocusInvalidControl(*form.vnitrni); // inside a group box: left alone
    EXPECT_EQ(form.tabs->currentWidget(), form.otevirani);
    EXPECT_EQ(form.window.focusWidget(), form.formEdit);
}

TEST(FormRoutines, FocusReachesSheetsInsideSheets) {
    QDialog window;
    auto* outer = new QTabWidget(&window);
    outer->addTab(new QWidget, "Základní");
    auto* page = new QWidget;
    outer->addTab(page, "Akce");
    auto* inner = new QTabWidget(page);
    inner->addTab(new QWidget, "1");
    auto* sheet = new QWidget;
    inner->addTab(sheet, "2");
    auto* edit = new QLineEdit(sheet);
    window.show();
    QApplication::setActiveWindow(&window);

    // Both tab widgets must switch, the outer one to the page that holds the inner one, before the
    // edit can take focus.
    FocusInvalidControl(*edit);
    EXPECT_EQ(outer->currentWidget(), page);
    EXPECT_EQ(inner->currentWidget(), sheet);
    EXPECT_EQ(window.focusWidget(), edit);
}

TEST(FormRoutines, ComboValues) {
    TestForm form;
    test::ScriptedInteraction ui;
    QComboBox& combo = *form.nahrada;
    int32_t value = -1;

    combo.setCurrentIndex(1);
    // The chosen item's index counts even though 1 lies outside 5..9.
    EXPECT_TRUE(ReadComboValue(ui, combo, 5, 9, "Náhrada", value)); // an item counts even out of range
    EXPECT_EQ(value, 1);

    combo.setEditText("7"); // typed over the chosen item
    // Typed text that differs from the item text is read as a number and range-checked: 7.
    EXPECT_TRUE(ReadComboValue(ui, combo, 5, 9, "Náhrada", value));
    EXPECT_EQ(value, 7);

    // Out of range, not a number, and empty all fail with the same message.
    for (const char* bad : {"10", "x", ""}) {
        combo.setEditText(bad);
        EXPECT_FALSE(ReadComboValue(ui, combo, 5, 9, QStringLiteral("Náhrada"), value)) << bad;
        EXPECT_EQ(ui.messages.back().text, QStringLiteral("Chyba - Náhrada (5-9)"));
    }

    SetComboValue(combo, 0);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Žádná"));
    // 150 matches no item index, so the index is cleared and the number is shown as text. The same
    // happens for -3, which then reads back within -5..5.
    SetComboValue(combo, 150);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("150"));
    SetComboValue(combo, -3);
    EXPECT_EQ(combo.currentText(), QStringLiteral("-3"));
    EXPECT_TRUE(ReadComboValue(ui, combo, -5, 5, "Náhrada", value));
    EXPECT_EQ(value, -3);
}

TEST(FormRoutines, ParsersReportWithTheirMessages) {
    TestForm form;
    form.window.show();
    QApplication::setActiveWindow(&form.window);
    test::ScriptedInteraction ui;
    QLineEdit& edit = *form.popis;
    form.tabs->setCurrentIndex(1);

    Bytes list(8, 0xEE);
    edit.setText("1,,3");
    // The empty middle field becomes 0, and all eight bytes are overwritten, the unused ones with
    // 0 in place of 0xEE.
    EXPECT_TRUE(ParseSignedByteList(ui, edit, "Změna LED", list));
    EXPECT_EQ(list, (Bytes{1, 0, 3, 0, 0, 0, 0, 0}));
    edit.setText("");
    EXPECT_FALSE(ParseSignedByteList(ui, edit, QStringLiteral("Změna LED"), list));
    EXPECT_EQ(ui.messages.back().text,
              QStringLiteral("Chyba Změna LED (max 8 hodnot -127 až 127 oddělených čárkami)"));
    // The failed parse switches to the edit's sheet and focuses the edit, just as the range checks
    // do.
    EXPECT_EQ(form.tabs->currentIndex(), 0);
    EXPECT_EQ(form.window.focusWidget(), &edit);

    Bytes three(3);
    edit.setText("300");
    EXPECT_TRUE(ParseByteList(ui, edit, "Zařízení", three));
    // 300 is stored as its low byte 44 (300 - 256), and the two unused bytes become 0.
    EXPECT_EQ(three, (Bytes{44, 0, 0}));
    edit.setText("1,a");
    EXPECT_FALSE(ParseByteList(ui, edit, QStringLiteral("Zařízení"), three));
    EXPECT_EQ(ui.messages.back().text,
              QStringLiteral("Chyba Zařízení (max 3 hodnot 0 až 255 oddělených čárkami)"));

    Bytes message(16, 0xEE);
    form.klic->setPlainText("01 02 03 06\n05 06");
    // The text spans two lines, read as one byte sequence: message[5] comes from the second line.
    EXPECT_TRUE(ParseHexMessage(ui, *form.klic, "Zpráva", message));
    EXPECT_EQ(message[3], 6);
    EXPECT_EQ(message[5], 6);
    form.klic->setPlainText("01 02 03 07 05");
    EXPECT_FALSE(ParseHexMessage(ui, *form.klic, QStringLiteral("Zpráva"), message));
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("Chyba Zpráva (délka)"));
    form.klic->setPlainText("0x");
    EXPECT_FALSE(ParseHexMessage(ui, *form.klic, QStringLiteral("Zpráva"), message));
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("Chyba Zpráva (hex)"));

    // Digit strings report a wrong length only, and never move the focus.
    form.formEdit->setFocus();
    const size_t before = ui.messages.size();
    Bytes pin(6);
    edit.setText("12A456");
    // The return codes are 0 for valid, 1 for a wrong length (with a message) and 2 for a
    // non-digit (without one). The non-digit's position is written as 255 and the other digits
    // keep their values.
    EXPECT_EQ(ParseDigitString(ui, edit, "PIN", pin), 2);
    EXPECT_EQ(pin, (Bytes{1, 2, 255, 4, 5, 6}));
    EXPECT_EQ(ui.messages.size(), before);
    edit.setText("12345");
    EXPECT_EQ(ParseDigitString(ui, edit, "PIN", pin), 1);
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("PIN musí mít 6 znaků"));
    EXPECT_EQ(form.window.focusWidget(), form.formEdit);
    edit.setText("654321");
    EXPECT_EQ(ParseDigitString(ui, edit, "PIN", pin), 0);
}

} // namespace
} // namespace vesk
