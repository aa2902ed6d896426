/*
 * Drives the version 1 controller card page through its buttons, menus and dialogs against the
 * simulated demo installation, then checks the grid rows, the program's card lists and the
 * simulated controller's memory. CardsPageFixture builds the main window on a virtual clock, hosts
 * the page, registers the demo adapter source and looks up the simulated controller at unit
 * address 2. Tests then open an adapter, add the controller to the unit list and act on the page.
 * Work for the link runs on the main window's worker, so each step that talks to a device is
 * followed by idle() before its result is checked. Message boxes and dialogs go to a DialogScript:
 * its boxes and titles are compared, answers holds Yes/No replies and other handles file and card
 * dialogs.
 */
#include "controllers/ardel1/gui/ArdelV1CardsPage.h"
#include "base/Clock.h"
#include "controllers/ardel1/ArdelV1Cards.h"
#include "controllers/ardel1/ArdelV1Operations.h"
#include "controllers/ardel1/ArdelV1Settings.h"
#include "controllers/ardel1/gui/TKartaForm.h"
#include "controllers/ardel1/gui/V1CardGrid.h"
#include "controllers/gui/CardGridModel.h"
#include "link/ArdelV1Protocol.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "session/gui/LinkWorker.h"
#include "shell/gui/TMainForm.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/Demo.h"
#include "sim/SimAdapterSource.h"

#include "support/DialogScript.h"
#include "support/FindControl.h"
#include "support/QtPrint.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <string_view>

namespace vesk {
namespace {

constexpr int kCardsPageUnitId = 2; // the demo's version 1 controller

// Builds count cards in a repeating mix. Indexes 1, 4, 7 and so on get type 2 and a 12-digit
// identifier. The others get 10 digits, with type 9 when the index is a multiple of 7 and type 0
// otherwise. The button check comes first, so index 7 is type 2. The identifier is 0x20000000 plus
// the index in upper-case zero-padded hex: index 0 gives type 9 and "0020000000", and index 1
// gives type 2 and "000020000001". The output is deterministic, so tests compare two calls for
// equality.
std::vector<TKarta> pageTestCards(int count) {
    std::vector<TKarta> cards;
    for (int i = 0; i < count; ++i) {
        const bool button = i % 3 == 1;
        TKarta c;
        c.type = button ? 2 : (i % 7 == 0 ? 9 : 0);
        c.id = QStringLiteral("%1")
                   .arg(0x20000000u + static_cast<uint>(i), button ? 12 : 10, 16, QChar(u'0'))
                   .toUpper();
        c.name = QStringLiteral("Držitel %1").arg(i);
        cards.push_back(c);
    }
    return cards;
}

// The page's controls that the tests reach for.
struct CardsPageControls {
    // Looks each control up once by object name. The struct keeps raw pointers into the widget's
    // tree and deletes nothing, so it must not outlive that widget.
    explicit CardsPageControls(QWidget& w)
        : PrecistKartyBtn(test::find<QPushButton>(w, "PrecistKartyBtn")),
          ZapsatKartyBtn(test::find<QPushButton>(w, "ZapsatKartyBtn")),
          PridatPosledniBtn(test::find<QPushButton>(w, "PridatPosledniBtn")),
          NahraditBtn(test::find<QPushButton>(w, "NahraditBtn")), UpBtn(test::find<QPushButton>(w, "UpBtn")),
          DownBtn(test::find<QPushButton>(w, "DownBtn")), SumBtn(test::find<QPushButton>(w, "SumBtn")),
          VzorBtn(test::find<QPushButton>(w, "VzorBtn")),
          OpenButton(test::find<QPushButton>(w, "OpenButton")),
          SaveButton(test::find<QPushButton>(w, "SaveButton")),
          PocetLabel(test::find<QLabel>(w, "PocetLabel")),
          SearchEdit(test::find<QLineEdit>(w, "SearchEdit")) {}
    QPushButton *PrecistKartyBtn, *ZapsatKartyBtn, *PridatPosledniBtn, *NahraditBtn, *UpBtn, *DownBtn,
        *SumBtn, *VzorBtn, *OpenButton, *SaveButton;
    QLabel* PocetLabel;
    QLineEdit* SearchEdit;
};

// The card dialog's controls.
struct CardFormControls {
    // Used both on a live dialog inside a DialogScript handler and on a standalone TKartaForm.
    explicit CardFormControls(QWidget& w)
        : VyberKarty(test::find<QComboBox>(w, "VyberKarty")), Edit1(test::find<QLineEdit>(w, "Edit1")),
          OKBtn(test::find<QPushButton>(w, "OKBtn")) {}
    QComboBox* VyberKarty;
    QLineEdit* Edit1;
    QPushButton* OKBtn;
};

// The page hosted in a plain widget, with the main window as its host, on the demo installation.
struct CardsPageFixture {
    // Members are built in declaration order, so the clock and the dialog script exist before the
    // main window that is handed the clock.
    VirtualClock clock;
    test::DialogScript dialogs;
    TMainForm main{clock};
    QWidget holder;
    ArdelV1CardsPage* page = nullptr;
    std::unique_ptr<CardsPageControls> ui;
    // source and controller are non-owning; controller stays null when the demo's unit 2 is not
    // bus firmware.
    sim::SimAdapterSource* source = nullptr;
    sim::ArdelV1Controller* controller = nullptr;

    CardsPageFixture() {
        // The main window and the page both get the script's runner, so boxes from either side
        // land in the same record.
        main.setDialogRunner(dialogs.runner());
        page = new ArdelV1CardsPage(main, &holder);
        page->setDialogRunner(dialogs.runner());
        // A non-deletable count of zero by default; only AddEditDeleteAndClearAskWhereTheyShould
        // replaces it.
        page->setNonDeletableText([] { return QStringLiteral("0"); });
        ui = std::make_unique<CardsPageControls>(*page);
        auto s = sim::makeDemoAdapterSource(clock);
        // The typed pointer is taken before s is moved into the catalog.
        source = static_cast<sim::SimAdapterSource*>(s.get());
        main.context().catalog.addSource(std::move(s));
        // Calls the device-list timer slot directly so the demo adapters are listed before any
        // test calls openAdapter; idle then waits for the worker.
        main.DeviceListTimerTimer();
        idle();
        auto* firmware = dynamic_cast<sim::ArdelV1BusFirmware*>(source->installation().unit(kCardsPageUnitId));
        controller = firmware ? firmware->controller().get() : nullptr;
    }
    // Waits for queued worker jobs so none is still running while the members are destroyed.
    ~CardsPageFixture() { idle(); }

    void idle() { main.worker().waitUntilIdle(); }
    UnitList& units() { return main.context().units; }
    CardGridModel& model() { return page->model(); }

    // ASSERT_GE in a void helper only returns from the helper: a missing adapter is reported, but
    // the test goes on without selecting one.
    void openAdapter(const char* name) {
        const auto index = main.context().devices.items().indexOf(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        main.DeviceSelectChange(static_cast<int>(index));
        idle();
    }
    // The version 1 controller listed and selected, shown on the page.
    void addSklad() {
        // The unit is expected at index 0, which holds only while the list is empty. Tests then
        // address it as units()[0] and as list row 0.
        TSeznamZarizeni& unit = units().appendFoundUnit(kCardsPageUnitId, UnitArdelV1);
        unit.name = QStringLiteral("Sklad");
        main.refreshUnitList();
        main.findChild<QListWidget*>("Vypis")->setCurrentRow(0);
        page->showUnit(0);
    }
    // runOperation gets no window. idle makes the call synchronous for the test. A failed ASSERT
    // inside the work only leaves that lambda.
    void run(UnitWindowHost::DeviceWork work) {
        main.runOperation(nullptr, std::move(work));
        idle();
    }
    // Each row becomes its shown cells joined with '|', for example "Karta|1111111111|Adam". The
    // shown text follows the grid's current identifier form, so a comparison also checks that
    // form.
    QStringList rowTexts() {
        QStringList texts;
        for (int r = 0; r < model().rowCount(); ++r)
            texts << model().shownCells(r).join(u'|');
        return texts;
    }
    QString boxes() const { return dialogs.boxes.join(u'|'); }
};

// Read 200 cards, change them, write them, read them back: over the bus plain and enciphered, and
// over the controller's USB port.
enum class CardsLink { Bus, EncipheredBus, UsbPort };

// Runs the same read, change, write and read-back scenario once per CardsLink value.
class ArdelV1CardsPageLinks : public ::testing::TestWithParam<CardsLink> {};

TEST_P(ArdelV1CardsPageLinks, ReadChangeWriteReadBack) {
    CardsPageFixture f;
    ASSERT_NE(f.controller, nullptr);
    // The enciphered case differs from the plain bus only in this flag of the simulated
    // controller, which is set before the adapter is opened.
    if (GetParam() == CardsLink::EncipheredBus)
        f.controller->config[6] |= V1Coded;
    if (GetParam() == CardsLink::UsbPort) {
        f.openAdapter("Pristupovy system v.1");
        // The USB-port case unlocks the controller as a worker job before anything else is sent to
        // it.
        f.run([](DeviceContext& ctx) { UnlockV1(ctx.link, QStringLiteral("tamprel")); });
    } else {
        f.openAdapter("Vesk configurator v2");
    }
    f.addSklad();
    const std::vector<TKarta> cards = pageTestCards(200);
    f.units()[0].cards = cards;
    // The 200 cards are stored with WriteV1Cards directly rather than through the page, so the
    // page's read is tested against a known controller memory.
    f.run([](DeviceContext& ctx) {
        ctx.ui.progress().show();
        ASSERT_TRUE(WriteV1Cards(ctx, 0));
    });
    // Clearing the program copy and reshowing the unit leaves the grid empty, so the 200 rows
    // after the read can only have come from the controller.
    f.units()[0].cards.clear();
    f.page->showUnit(0);

    f.ui->PrecistKartyBtn->click();
    f.idle();
    ASSERT_EQ(f.model().rowCount(), 200) << f.boxes().toStdString();
    EXPECT_EQ(f.ui->PocetLabel->text(), QStringLiteral("Počet:200"));
    // Row 1 is index 1 of pageTestCards: type 2 with a 12-digit identifier, shown as "iButton",
    // while the row keeps the raw hardware id.
    EXPECT_EQ(f.model().cellText(1, 0), QStringLiteral("iButton"));
    EXPECT_EQ(f.model().rows()[1].hardwareId, cards[1].id);

    // The user renames one owner, drops the first card and turns another into a master card.
    f.model().setData(f.model().index(5, 2), QStringLiteral("Nový majitel"), Qt::EditRole);
    f.model().setData(f.model().index(3, 0), QStringLiteral("Master karta"), Qt::EditRole);
    // The edits come before the delete, so indexes 5 and 3 refer to the order as read.
    f.page->grid().selectRow(0);
    f.page->OdstranitClick();
    f.ui->ZapsatKartyBtn->click();
    f.idle();
    EXPECT_TRUE(f.dialogs.boxes.isEmpty()) << f.boxes().toStdString();
    // A count of 199 shows the removed card is gone from the controller memory, not just from the
    // grid.
    EXPECT_EQ(f.controller->cardCount(), 199);

    // Dropping card 0 shifts the rest up one place. The renamed row 5 becomes expected[4]. The
    // retyped row 3 becomes expected[2], and its "Master karta" reads back as type 1.
    std::vector<TKarta> expected(cards.begin() + 1, cards.end());
    expected[4].name = QStringLiteral("Nový majitel");
    expected[2].type = 1;
    // Both the grid and the program copy are cleared, so the second read is compared only with
    // what the controller returned.
    f.model().clear();
    f.units()[0].cards.clear();
    f.ui->PrecistKartyBtn->click();
    f.idle();
    EXPECT_EQ(f.units()[0].cards, expected);
    EXPECT_EQ(f.model().rowCount(), 199);
    EXPECT_TRUE(f.dialogs.boxes.isEmpty()) << f.boxes().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Links, ArdelV1CardsPageLinks,
                         ::testing::Values(CardsLink::Bus, CardsLink::EncipheredBus, CardsLink::UsbPort),
                         [](const auto& info) {
                             // These strings become the instance-name suffixes; default covers
                             // UsbPort.
                             switch (info.param) {
                             case CardsLink::Bus:
                                 return "Bus";
                             case CardsLink::EncipheredBus:
                                 return "EncipheredBus";
                             default:
                                 return "UsbPort";
                             }
                         });

TEST(ArdelV1CardsPage, AFullTableIsWrittenOneMoreIsRefusedBeforeSending) {
    CardsPageFixture f;
    f.openAdapter("Vesk configurator v2");
    f.addSklad();
    const int capacity = f.controller->capacity();
    // before is the controller's own count, so a refusal is checked as no change rather than as an
    // empty memory.
    const int before = f.controller->cardCount();
    f.units()[0].cards = pageTestCards(capacity + 1);
    f.page->showUnit(0);
    f.ui->ZapsatKartyBtn->click();
    f.idle();
    // Fills one card past capacity. The single box and the unchanged count show that the page
    // refuses before anything reaches the controller.
    EXPECT_EQ(f.dialogs.boxes, QStringList{QStringLiteral("Příliš mnoho karet, nevejdou se do paměti")});
    EXPECT_EQ(f.controller->cardCount(), before);

    f.dialogs.boxes.clear();
    // The rows run from 0 to capacity, so selecting row capacity removes exactly the extra card
    // and the second write fits.
    f.page->grid().selectRow(capacity);
    f.page->OdstranitClick();
    f.ui->ZapsatKartyBtn->click();
    f.idle();
    EXPECT_TRUE(f.dialogs.boxes.isEmpty()) << f.boxes().toStdString();
    EXPECT_EQ(f.controller->cardCount(), capacity);
}

// A bad row stops the write before anything is sent, with its cell selected.
TEST(ArdelV1CardsPage, ABadRowIsShownAndNothingIsStored) {
    // Each case has a bad second row and the column the page must select for it: a trailing space
    // in the type, nine hex digits, a non-hex G, or 32 hex digits for a Read karta.
    const struct {
        const char* type;
        const char* id;
        int column;
        const char* message;
    } cases[] = {
        {"Karta ", "0A0B0C0D0E", 0, "Neplatný typ karty"},
        {"Karta", "0A0B0C0D0", 1, "Neplatné ID karty"},
        {"Karta", "0A0B0C0D0G", 1, "Neplatné ID karty"},
        {"Read karta", "0102030405060708090A0B0C0D0E0F10", 1, "Neplatné ID karty"},
    };
    for (const auto& c : cases) {
        CardsPageFixture f;
        f.openAdapter("Vesk configurator v2");
        f.addSklad();
        // Row 0 is valid and in lower case, so each case's fault sits on row 1 and a lower-case id
        // is not itself the fault.
        f.model().appendRow(V1CardGridRow(QStringLiteral("Karta"), QStringLiteral("0a0b0c0d0e"), {}));
        f.model().appendRow(V1CardGridRow(QString::fromUtf8(c.type), QString::fromUtf8(c.id), {}));
        // The grid is switched to decimal first, so a rejected identifier has to bring back the
        // hex form for correction.
        f.model().setIdForm(CardIdForm::Decimal);
        f.ui->ZapsatKartyBtn->click();
        f.idle();
        EXPECT_EQ(f.dialogs.boxes, QStringList{QString::fromUtf8(c.message)}) << c.type << c.id;
        EXPECT_EQ(f.page->grid().currentIndex(), f.model().index(1, c.column)) << c.type << c.id;
        // The program's card list stays empty too: a bad row stops the write before the program
        // copy is touched.
        EXPECT_TRUE(f.units()[0].cards.empty());
        // The identifier to correct is shown as the hex text.
        if (c.column == 1) {
            EXPECT_EQ(f.model().idForm(), CardIdForm::Hardware);
        }
    }
}

// The expected rows set out each filter. Index 0 replaces the grid with the file. Index 1 keeps
// the existing rows and appends only file rows with a new identifier, so fromFile[3] with
// 0909090909 is dropped. Index 2 updates the existing 0909090909 row in place, taking the file's
// empty name, then appends the rest. Index 3 reads a second file, import2011.csv.
TEST(ArdelV1CardsPage, EachImportModeOfTheOpenDialog) {
    const QString fixture = QStringLiteral(VESK_TEST_SOURCE_DIR "/controllers/ardel1/csv/import.csv");
    const QStringList fromFile{QStringLiteral("Master karta|0A1B2C3D4E|Správce"),
                               QStringLiteral("Karta|003c012d11|Novák Jan"),
                               QStringLiteral("iButton|0102030405F0|"), QStringLiteral("Karta|0909090909|"),
                               QStringLiteral("Karta|0123456789|Dvacet znaků")};
    const QStringList existing{QStringLiteral("Karta|0909090909|Původní"),
                               QStringLiteral("Delete karta|5555555555|Mazací")};
    const struct {
        int filter;
        QStringList rows;
    } cases[] = {
        {0, fromFile},
        {1, existing + QStringList{fromFile[0], fromFile[1], fromFile[2], fromFile[4]}},
        {2, QStringList{QStringLiteral("Karta|0909090909|"), existing[1], fromFile[0], fromFile[1],
                        fromFile[2], fromFile[4]}},
    };
    for (const auto& c : cases) {
        CardsPageFixture f;
        for (const QString& row : existing) {
            const QStringList cells = row.split(u'|');
            f.model().appendRow(V1CardGridRow(cells[0], cells[1], cells[2]));
        }
        // The handler captures c by reference; the fixture and the click live in the same loop
        // iteration, so c is still in scope.
        f.dialogs.other = [&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            files.selectFile(fixture);
            files.selectNameFilter(files.nameFilters()[c.filter]);
            // accept is a QDialog slot, so invokeMethod closes the file dialog with an accepted
            // result from inside the handler.
            QMetaObject::invokeMethod(&files, "accept");
        };
        f.ui->OpenButton->click();
        EXPECT_EQ(f.rowTexts().join(u'\n').toStdString(), c.rows.join(u'\n').toStdString()) << c.filter;
        // The line with a 30-digit identifier too many is refused.
        EXPECT_EQ(f.dialogs.boxes, QStringList{QStringLiteral("Neplatné ID karty")}) << c.filter;
        // The count label follows the grid, including the rows that were kept.
        EXPECT_EQ(f.ui->PocetLabel->text(), QStringLiteral("Počet:%1").arg(c.rows.size()));
    }

    CardsPageFixture f;
    f.dialogs.other = [&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        files.selectFile(QStringLiteral(VESK_TEST_SOURCE_DIR "/controllers/ardel1/csv/import2011.csv"));
        files.selectNameFilter(files.nameFilters()[3]);
        QMetaObject::invokeMethod(&files, "accept");
    };
    f.ui->OpenButton->click();
    EXPECT_EQ(f.rowTexts(), QStringList{QStringLiteral("Karta|0123456789|Starý")});
}

// One handler answers both the save and the open dialog, so the file written is the one read back.
// The comparison uses shown text, covering type, id and name.
TEST(ArdelV1CardsPage, SavedListOpensAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath("karty.csv");
    CardsPageFixture f;
    f.model().setRows(V1CardGridRows(pageTestCards(4)));
    f.dialogs.other = [&](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(path);
        QMetaObject::invokeMethod(&dialog, "accept");
    };
    f.ui->SaveButton->click();
    ASSERT_TRUE(QFile::exists(path));
    const QStringList saved = f.rowTexts();
    f.model().clear();
    f.ui->OpenButton->click();
    EXPECT_EQ(f.rowTexts(), saved);
    EXPECT_TRUE(f.dialogs.boxes.isEmpty()) << f.boxes().toStdString();
}

// The card is presented once. The first press adds it. Each of the nine later presses reads the
// same card and is refused as a duplicate, so exactly nine boxes are recorded and the current row
// stays on the one card.
TEST(ArdelV1CardsPage, TenPressesOfAddLastAddTheCardOnce) {
    CardsPageFixture f;
    f.openAdapter("Vesk configurator v2");
    f.addSklad();
    f.controller->presentCard(0, QByteArray::fromHex("0A0B0C0D0E"));
    for (int i = 0; i < 10; ++i) {
        f.ui->PridatPosledniBtn->click();
        f.idle();
    }
    ASSERT_EQ(f.model().rowCount(), 1) << f.boxes().toStdString();
    EXPECT_EQ(f.model().cellText(0, 0), QStringLiteral("Karta"));
    EXPECT_EQ(f.model().rows()[0].hardwareId, QStringLiteral("0A0B0C0D0E"));
    // Only the prefix of the name cell is fixed by this test.
    EXPECT_TRUE(f.model().cellText(0, 2).startsWith(QStringLiteral("I ")))
        << f.model().cellText(0, 2).toStdString();
    EXPECT_EQ(f.dialogs.boxes,
              QStringList(9, QStringLiteral("Karta již v systému existuje, nebyla přidána")));
    EXPECT_EQ(f.page->grid().currentIndex().row(), 0);
}

// "Přidat poslední" from each source: the controller and the configurator's iButton reader on the
// bus, the controller's USB port, the USB RFID reader.
TEST(ArdelV1CardsPage, AddLastFromEverySource) {
    // Each case picks the source through a popup-menu action before pressing the button. The
    // expected text covers type and id, and the name is only checked for its "I " prefix.
    const struct {
        const char* adapter;
        const char* menuItem; // "Data z konfigurátoru"
        const char* row;
    } cases[] = {
        {"Vesk configurator v2", "MenuDataVesk", "iButton|0A0B0C0D0E0F"},
        {"Vesk configurator v2", "MenuDataiButton", "iButton|010203040506"},
        {"Pristupovy system v.1", "MenuDataVesk", "iButton|0A0B0C0D0E0F"},
        {"USB RFID Reader", "MenuDataVesk", "Karta|1122334455"},
    };
    for (const auto& c : cases) {
        CardsPageFixture f;
        // All media hold a card at once, so each case shows that the chosen source, and not
        // whichever device has a card, fills the row. presentAfterMs 0 lets the RFID reader answer
        // at once.
        f.source->installation().configurator.card = {64, 1, 2, 3, 4, 5, 6};
        f.source->installation().rfidReader.card = {0x11, 0x22, 0x33, 0x44, 0x55};
        f.source->installation().rfidReader.presentAfterMs = 0;
        f.controller->presentCard(2, QByteArray::fromHex("0A0B0C0D0E0F"));
        f.openAdapter(c.adapter);
        // The controller's USB port is unlocked first, as in the link test.
        if (QString::fromLatin1(c.adapter).startsWith(QStringLiteral("Pristupovy")))
            f.run([](DeviceContext& ctx) { UnlockV1(ctx.link, QStringLiteral("tamprel")); });
        f.addSklad();
        f.page->popupMenu().findChild<QAction*>(c.menuItem)->trigger();
        f.ui->PridatPosledniBtn->click();
        f.idle();
        ASSERT_EQ(f.model().rowCount(), 1) << c.adapter << " " << f.boxes().toStdString();
        EXPECT_TRUE(f.rowTexts()[0].startsWith(QString::fromLatin1(c.row) + QStringLiteral("|I ")))
            << c.adapter << " " << f.rowTexts()[0].toStdString();
    }
}

// "Vzor": the cards go into every other version 1 controller of the list, in the program only.
TEST(ArdelV1CardsPage, TemplateCopiesTheCardsAfterTheQuestion) {
    CardsPageFixture f;
    f.addSklad();
    // A second controller at address 3 becomes unit 1, the target of the copy.
    f.units().appendFoundUnit(3, UnitArdelV1);
    f.main.refreshUnitList();
    f.main.findChild<QListWidget*>("Vypis")->setCurrentRow(0);
    f.model().setRows(V1CardGridRows(pageTestCards(3)));
    // The first press is answered No and leaves unit 1 empty. The second, answered Yes, copies the
    // grid into both units, so two questions are recorded.
    f.dialogs.answers = {QMessageBox::No};
    f.ui->VzorBtn->click();
    f.idle();
    EXPECT_TRUE(f.units()[1].cards.empty());
    f.dialogs.answers = {QMessageBox::Yes};
    f.ui->VzorBtn->click();
    f.idle();
    EXPECT_EQ(f.units()[1].cards, pageTestCards(3));
    EXPECT_EQ(f.units()[0].cards, pageTestCards(3));
    ASSERT_EQ(f.dialogs.boxes.size(), 2);
    EXPECT_TRUE(f.dialogs.boxes[0].startsWith(QStringLiteral("Dojde k přepsání karet ve všech zařízení.")));
}

// "Nahradit" with the other medium: the row keeps its class and follows the medium.
TEST(ArdelV1CardsPage, ReplaceWithTheOtherMedium) {
    // A 12-digit card presented with kind 2 turns a karta row into an iButton. A 10-digit card
    // with kind 0 turns an iButton into a karta. An Access karta stays as it is. The class word
    // and the name are kept, and the count stays 2, so nothing is appended.
    const struct {
        const char* type;
        uint8_t kind;
        const char* presented;
        const char* becomes;
    } cases[] = {
        {"Master karta", 2, "0A0B0C0D0E0F", "Master iButton"},
        {"Delete iButton", 0, "0102030405", "Delete karta"},
        {"Access karta", 0, "0102030405", "Access karta"},
    };
    for (const auto& c : cases) {
        CardsPageFixture f;
        f.openAdapter("Vesk configurator v2");
        f.addSklad();
        // Row 0 is a decoy: the replace must touch only the selected row 1.
        f.model().appendRow(V1CardGridRow(QStringLiteral("Karta"), QStringLiteral("1111111111"), {}));
        f.model().appendRow(
            V1CardGridRow(QString::fromUtf8(c.type), QStringLiteral("2222222222"), QStringLiteral("Vrátný")));
        f.controller->presentCard(c.kind, QByteArray::fromHex(c.presented));
        f.page->grid().selectRow(1);
        f.ui->NahraditBtn->click();
        f.idle();
        EXPECT_EQ(f.rowTexts()[1], QStringLiteral("%1|%2|Vrátný").arg(c.becomes, c.presented)) << c.type;
        EXPECT_EQ(f.model().rowCount(), 2);
        EXPECT_TRUE(f.dialogs.boxes.isEmpty()) << f.boxes().toStdString();
    }
}

TEST(ArdelV1CardsPage, AutoIButtonAddsEachNewMediumOnce) {
    CardsPageFixture f;
    f.openAdapter("Vesk configurator v2");
    f.addSklad();
    f.holder.show();
    f.page->popupMenu().findChild<QAction*>("MenuDataAutoiButton")->trigger();
    EXPECT_TRUE(f.page->autoIButtonRunning());
    // The interval is checked, but ticks below call the timer slot directly instead of waiting.
    EXPECT_EQ(f.page->autoIButtonTimer().interval(), 500);
    // Each tick waits for the worker, then delivers queued events before anything is checked.
    const auto tick = [&] {
        f.page->iButtonTimerTimer();
        f.idle();
        QCoreApplication::processEvents();
    };
    f.source->installation().configurator.card = {0}; // nothing presented yet
    tick();
    EXPECT_EQ(f.model().rowCount(), 0);
    f.source->installation().configurator.card = {64, 1, 2, 3, 4, 5, 6};
    // Two ticks with the same card still give one row and no box. Unlike Přidat poslední, a
    // repeated medium is skipped silently here.
    tick();
    tick();
    ASSERT_EQ(f.model().rowCount(), 1) << f.boxes().toStdString();
    EXPECT_EQ(f.model().rows()[0].hardwareId, QStringLiteral("010203040506"));
    EXPECT_TRUE(f.dialogs.boxes.isEmpty()) << f.boxes().toStdString();

    // Without a selected unit the source goes back to the controller.
    f.main.findChild<QListWidget*>("Vypis")->setCurrentRow(-1);
    // The tick after deselecting the unit is what stops the mode.
    tick();
    EXPECT_FALSE(f.page->autoIButtonRunning());
    EXPECT_EQ(f.page->source(), ArdelV1CardsPage::Source::Controller);
}

TEST(ArdelV1CardsPage, SearchMoveCopyAndPaste) {
    CardsPageFixture f;
    f.holder.show();
    f.model().setRows(
        {V1CardGridRow(QStringLiteral("Karta"), QStringLiteral("1111111111"), QStringLiteral("Adam")),
         V1CardGridRow(QStringLiteral("Karta"), QStringLiteral("2222222222"), QStringLiteral("Bára")),
         V1CardGridRow(QStringLiteral("iButton"), QStringLiteral("333333333333"), QStringLiteral("Cyril")),
         V1CardGridRow(QStringLiteral("Karta"), QStringLiteral("4444444444"), QStringLiteral("adéla"))});
    f.page->grid().setCurrentIndex(f.model().index(1, 0));
    // The search ignores case and starts at the current cell. From row 1, the first match of "AD"
    // is "adéla" in row 3, because "Adam" in row 0 lies behind the start.
    f.ui->SearchEdit->setText(QStringLiteral("AD"));
    // From the current cell on, then round from the top.
    EXPECT_EQ(f.page->grid().currentIndex(), f.model().index(3, 2));
    f.page->grid().setCurrentIndex(f.model().index(3, 0));
    // From row 3, "ada" does not match "adéla" because é is not a, so the search wraps round to
    // "Adam" in row 0.
    f.ui->SearchEdit->setText(QStringLiteral("ada"));
    EXPECT_EQ(f.page->grid().currentIndex(), f.model().index(0, 2));

    // Rows 1..2 down one, then up two: the block stays selected.
    f.page->grid().selectionModel()->select(QItemSelection(f.model().index(1, 0), f.model().index(2, 2)),
                                            QItemSelectionModel::ClearAndSelect);
    // Down moves the selected block of rows 1 and 2 one place, bringing "adéla" above it.
    f.ui->DownBtn->click();
    EXPECT_EQ(f.rowTexts().join(u','), QStringLiteral("Karta|1111111111|Adam,Karta|4444444444|adéla,"
                                                      "Karta|2222222222|Bára,iButton|333333333333|Cyril"));
    // Two Ups take the block to rows 0 and 1, and the selection follows it each time.
    f.ui->UpBtn->click();
    f.ui->UpBtn->click();
    f.ui->UpBtn->click(); // at the top already: nothing moves
    EXPECT_EQ(f.model().rows()[0].hardwareId, QStringLiteral("2222222222"));
    EXPECT_EQ(f.model().rows()[1].hardwareId, QStringLiteral("333333333333"));
    EXPECT_EQ(f.page->grid().selectionModel()->selectedRows().size(), 2);

    // Copy shows the display form, the identifier travels as hex text at the end.
    f.model().setIdForm(CardIdForm::TwoNumbers);
    f.page->grid().setCurrentIndex(f.model().index(0, 0));
    f.page->KopirovatRadekClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Karta\t34,8738\tBára\t2222222222"));
    // Pasting the row just copied is a duplicate of row 0.
    f.page->VlozitRadekClick();
    EXPECT_EQ(f.dialogs.boxes, QStringList{QStringLiteral("Karta již v systému existuje, nebyla přidána")});

    // The "x" in the shown-id field is ignored, so the first paste adds 5555555555 and takes the
    // count from 4 to 5. Three fields give "Neplatná data" with the title "Chyba", and 32 hex
    // digits are refused; neither adds a row.
    const struct {
        const char* clip;
        const char* box;
        int rows;
    } pastes[] = {
        {"Karta\tx\tEva\t5555555555", nullptr, 5},
        {"Karta\tEva\t5555555556", "Neplatná data", 5},
        {"Karta\tx\tEva\t0102030405060708090A0B0C0D0E0F10", "Neplatné ID karty", 5},
    };
    for (const auto& p : pastes) {
        // Cleared per paste, so each case sees only its own box.
        f.dialogs.boxes.clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(p.clip));
        f.page->VlozitRadekClick();
        EXPECT_EQ(f.dialogs.boxes, p.box ? QStringList{QString::fromUtf8(p.box)} : QStringList()) << p.clip;
        EXPECT_EQ(f.model().rowCount(), p.rows) << p.clip;
        if (p.box && std::string_view(p.box) == "Neplatná data") {
            EXPECT_EQ(f.dialogs.titles.last(), QStringLiteral("Chyba"));
        }
    }
}

TEST(ArdelV1CardsPage, AddEditDeleteAndClearAskWhereTheyShould) {
    CardsPageFixture f;
    QString nonDeletable = QStringLiteral("2");
    f.page->setNonDeletableText([&] { return nonDeletable; });
    // Installs a card-dialog handler that picks the class and types the identifier. It clicks OK
    // only when the form enables it and rejects otherwise, which is how the third, invalid entry
    // adds nothing.
    const auto answerCard = [&](const char* type, const char* id) {
        f.dialogs.other = [type, id](QDialog& dialog) {
            CardFormControls form(dialog);
            form.VyberKarty->setCurrentText(QString::fromUtf8(type));
            form.Edit1->setText(QString::fromUtf8(id));
            if (form.OKBtn->isEnabled())
                form.OKBtn->click();
            else
                dialog.reject();
        };
    };
    answerCard("iButton", "0a0b0c0d0e0f");
    f.page->PridatClick();
    answerCard("Karta", "1122334455");
    f.page->PridatClick();
    answerCard("Karta", "11223  34455"); // wrong length after the blanks are reduced: OK stays off
    f.page->PridatClick();
    // Same identifier as row 1 but another class: refused as existing, so a different class does
    // not make the card new.
    answerCard("Master karta", "1122334455");
    f.page->PridatClick();
    EXPECT_EQ(f.dialogs.boxes, QStringList{QStringLiteral("Karta již existuje")});
    EXPECT_EQ(f.rowTexts(),
              (QStringList{QStringLiteral("iButton|0a0b0c0d0e0f|"), QStringLiteral("Karta|1122334455|")}));

    f.page->grid().setCurrentIndex(f.model().index(1, 0));
    answerCard("Read karta", "99887766AA");
    f.page->UpravitClick();
    EXPECT_EQ(f.rowTexts()[1], QStringLiteral("Read karta|99887766AA|"));

    // Row 2 is among the two the controller keeps: asked, and No keeps it.
    f.dialogs.boxes.clear();
    f.dialogs.answers = {QMessageBox::No};
    f.page->grid().selectRow(1);
    f.page->OdstranitClick();
    ASSERT_EQ(f.dialogs.boxes.size(), 1);
    EXPECT_TRUE(f.dialogs.boxes[0].startsWith(QStringLiteral("Výběr je v nesmazatelných!")));
    EXPECT_EQ(f.model().rowCount(), 2);
    // Not a number: never asks.
    nonDeletable = QStringLiteral("x");
    // With "x" the delete goes ahead unasked and removes the still-selected row 1. The box count
    // stays at one.
    f.page->OdstranitClick();
    EXPECT_EQ(f.model().rowCount(), 1);
    EXPECT_EQ(f.dialogs.boxes.size(), 1);

    // Clearing with a count of 1 asks about the non-deletable cards. Yes empties the grid and
    // resets the count label.
    nonDeletable = QStringLiteral("1");
    f.dialogs.answers = {QMessageBox::Yes};
    f.page->VymazatClick();
    EXPECT_TRUE(
        f.dialogs.boxes.last().startsWith(QStringLiteral("Máte nakonfigurovány nesmazatelné karty!")));
    EXPECT_EQ(f.model().rowCount(), 0);
    EXPECT_EQ(f.ui->PocetLabel->text(), QStringLiteral("Počet:0"));
}

TEST(ArdelV1CardsPage, SummaryCountsByClass) {
    CardsPageFixture f;
    f.model().setRows({V1CardGridRow(QStringLiteral("Karta"), {}, {}),
                       V1CardGridRow(QStringLiteral("iButton"), {}, {}),
                       V1CardGridRow(QStringLiteral("Master iButton"), {}, {}),
                       V1CardGridRow(QStringLiteral("Read karta"), {}, {}),
                       V1CardGridRow(QStringLiteral("Access iButton"), {}, {}),
                       V1CardGridRow(QStringLiteral("Start systému"), {}, {})});
    f.ui->SumBtn->click();
    EXPECT_EQ(f.dialogs.titles, QStringList{QStringLiteral("Počet karet")});
    // Karta and iButton both count as Uživatel, giving 2. Master, Read and Access count once each,
    // and none is Delete. "Start systému" shows only in Celkem = 6. Lines are joined with CR LF.
    EXPECT_EQ(f.dialogs.boxes,
              QStringList{QStringLiteral("Celkový součet karet (čipů) v systému\r\nUživatel = 2\r\n"
                                         "Master = 1\r\nDelete = 0\r\nČtení = 1\r\nPřístup = 1\r\n"
                                         "Celkem = 6")});
}

TEST(TKartaForm, OkOnlyForAValidIdentifier) {
    const struct {
        int position;
        const char* id;
        bool ok;
    } cases[] = {
        {0, "0a0B0c0D0e", true},   {0, "0A0B0C0D0E0F", false},
        {1, "0A0B0C0D0E0F", true}, {1, "0A0B0C0D0E", false},
        {2, "0A0B0C0D0G", false},  {3, "0A0B 0C0D0E0F", false},
        {8, "0A0B0C0D0E", true},   {9, "", false},
    };
    // One form is reused: each case sets the position, then the text. Position 0 takes 10 hex
    // digits in either case but not 12, position 1 the reverse, and position 8 takes 10. A G, an
    // inner space or empty text keeps OK off.
    TKartaForm form;
    CardFormControls controls(form);
    for (const auto& c : cases) {
        controls.VyberKarty->setCurrentIndex(c.position);
        controls.Edit1->setText(QString::fromUtf8(c.id));
        EXPECT_EQ(controls.OKBtn->isEnabled(), c.ok) << c.position << " " << c.id;
    }
    EXPECT_EQ(controls.VyberKarty->count(), 10);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vlastnosti karty"));
}

// The main window's open and save dialogs with the card-list filter: the selected controller's
// cards.
TEST(ArdelV1CardsPage, MainWindowCardListFilter) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sklad.csv");
    CardsPageFixture f;
    f.addSklad();
    f.units()[0].cards = pageTestCards(3);
    // A non-controller unit at address 14 becomes list row 1, used at the end.
    f.units().appendFoundUnit(14, UnitRT37);
    f.main.refreshUnitList();
    f.dialogs.other = [&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        files.selectFile(path);
        // Name filter 1 is the card-list filter that saves and opens the selected controller's
        // cards.
        files.selectNameFilter(files.nameFilters()[1]);
        QMetaObject::invokeMethod(&files, "accept");
    };
    f.main.findChild<QListWidget*>("Vypis")->setCurrentRow(0);
    f.main.SaveBtnClick();
    f.idle();
    ASSERT_TRUE(QFile::exists(path)) << f.boxes().toStdString();
    EXPECT_TRUE(f.dialogs.boxes.isEmpty()) << f.boxes().toStdString();

    const std::vector<TKarta> saved = f.units()[0].cards;
    f.units()[0].cards.clear();
    f.main.OpenButtonClick();
    f.idle();
    EXPECT_EQ(f.units()[0].cards, saved);

    // A reader has no cards: nothing is written.
    f.main.findChild<QListWidget*>("Vypis")->setCurrentRow(1);
    // The file is removed first, so its absence proves the reader's save wrote nothing.
    QFile::remove(path);
    f.main.SaveBtnClick();
    f.idle();
    EXPECT_FALSE(QFile::exists(path));
    // The boxes were empty after the first save, so this one box comes from the reader case.
    EXPECT_EQ(f.dialogs.boxes.size(), 1);
}

// The page and the card dialog as a user sees them, for a look with an image viewer.
TEST(ArdelV1CardsPage, Screenshots) {
    const QByteArray dir = qgetenv("VESK_SCREENSHOT_DIR");
    // Runs only when the output directory is given, so normal runs skip it.
    if (dir.isEmpty())
        GTEST_SKIP() << "VESK_SCREENSHOT_DIR not set";
    CardsPageFixture f;
    f.model().setRows(V1CardGridRows(pageTestCards(40)));
    f.holder.resize(760, 480);
    f.page->resize(760, 480);
    f.holder.show();
    // Events are processed so layout and painting are done before grab.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.page->grab().save(QString::fromUtf8(dir) + "/ArdelV1CardsPage.png"));
    // The page's own card form, filled through setCard instead of through a dialog handler.
    TKartaForm& form = f.page->cardForm();
    form.setCard(QStringLiteral("Master iButton"), QStringLiteral("0A0B0C0D0E0F"));
    form.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.grab().save(QString::fromUtf8(dir) + "/TKartaForm.png"));
}

} // namespace
} // namespace vesk
