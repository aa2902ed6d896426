/*
 * Checks the card grid helpers one at a time. ShowCardId renders a hardware identifier as hex, as
 * two numbers or as a ten-digit decimal. CardGridModel displays that form in its identifier column
 * while the stored hardwareId stays as given. The model also moves blocks of rows, removes listed
 * rows and finds identifiers. Cell search wraps around from the current cell, a tab-separated
 * clipboard format round-trips one row, and the summary text formats the card counts.
 */
#include "controllers/gui/CardGridModel.h"
#include "controllers/gui/CardGridSearch.h"
#include "controllers/gui/CardIdForms.h"
#include "controllers/gui/CardRowClipboard.h"
#include "controllers/gui/CardSummary.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// The middle column is the identifier column; the model tests below show setData refusing it while
// the name column accepts edits.
std::vector<CardGridColumn> gridTestColumns() {
    return {{QStringLiteral("Typ"), true, false, {QStringLiteral("Karta")}},
            {QStringLiteral("ID"), false, true, {}},
            {QStringLiteral("Jméno"), true, false, {}}};
}

// The identifier cell is left empty: the model shows the identifier column from hardwareId, as the
// first model test checks.
CardGridRow gridTestRow(const char* id, const char* name = "") {
    return {{QStringLiteral("Karta"), QString(), QString::fromUtf8(name)}, QString::fromLatin1(id)};
}

QString gridTestIds(const CardGridModel& model) {
    QStringList ids;
    for (const CardGridRow& r : model.rows())
        ids << r.hardwareId;
    return ids.join(u',');
}

TEST(CardIdForms, EachFormOfAnIdentifier) {
    const struct {
        const char* id;
        CardIdForm form;
        const char* shown;
    } cases[] = {
        {"00003C012D", CardIdForm::Hardware, "00003C012D"},
        {"00003C012D", CardIdForm::TwoNumbers, "60,301"},
        {"00FF3C012DAB", CardIdForm::TwoNumbers, "60,301"}, // an iButton: digits 11..12 not shown
        {"00003C012D", CardIdForm::Decimal, "0003932461"},
        {"00FFFFFFFF", CardIdForm::Decimal, "4294967295"},
        {"0102030405FFFFFFFFFFFFFFFFFFFF", CardIdForm::Decimal, "0033752069"},
        // Too short or not hex: the text stays as typed.
        {"0A0B0C", CardIdForm::TwoNumbers, "0A0B0C"},
        {"0A0B0C0D0", CardIdForm::Decimal, "0A0B0C0D0"},
        {"00003X012D", CardIdForm::TwoNumbers, "00003X012D"},
    };
    // The streamed id and form number label the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(ShowCardId(QString::fromLatin1(c.id), c.form), QString::fromLatin1(c.shown))
            << c.id << " " << static_cast<int>(c.form);
    // The version-1 menu has three items, and the second carries the action named here.
    EXPECT_EQ(V1CardIdFormItems().size(), 3u);
    EXPECT_STREQ(V1CardIdFormItems()[1].action, "ZDveCisla");
}

// Switching the form emits one dataChanged and changes only the displayed text, never the stored
// hardwareId.
TEST(CardGridModel, ShowsTheIdentifierInTheChosenFormAndEditsOnlyEditableColumns) {
    CardGridModel model(gridTestColumns());
    model.setRows({gridTestRow("00003C012D", "Jan")});
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("00003C012D"));
    int changed = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    model.setIdForm(CardIdForm::TwoNumbers);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(model.cellText(0, 1), QStringLiteral("60,301"));
    EXPECT_EQ(model.rows()[0].hardwareId, QStringLiteral("00003C012D"));

    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("1"), Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, 2), QStringLiteral("Eva"), Qt::EditRole));
    EXPECT_EQ(model.shownCells(0),
              (QStringList{QStringLiteral("Karta"), QStringLiteral("60,301"), QStringLiteral("Eva")}));
    // The vertical header numbers rows from 1.
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toInt(), 1);
}

TEST(CardGridModel, MovesBlocksAndRemovesScatteredRows) {
    CardGridModel model(gridTestColumns());
    model.setRows({gridTestRow("A"), gridTestRow("B"), gridTestRow("C"), gridTestRow("D"), gridTestRow("E")});
    // The to value is the index the block's first row has after the move. For example, B,C at 1..2
    // moved to 2 gives A,D,B,C,E. A move that would run past the end, or a negative target,
    // returns false and leaves the order unchanged.
    const struct {
        int first, last, to;
        bool moved;
        const char* ids;
    } moves[] = {
        {1, 2, 2, true, "A,D,B,C,E"},  {2, 3, 0, true, "B,C,A,D,E"},   {0, 1, 3, true, "A,D,E,B,C"},
        {3, 4, 4, false, "A,D,E,B,C"}, {0, 0, -1, false, "A,D,E,B,C"}, {4, 4, 0, true, "C,A,D,E,B"},
    };
    for (const auto& m : moves) {
        EXPECT_EQ(model.moveBlock(m.first, m.last, m.to), m.moved) << m.ids;
        EXPECT_EQ(gridTestIds(model), QString::fromLatin1(m.ids));
    }
    // On C,A,D,E,B the indexes refer to positions before any removal, and the repeated 4 removes
    // only one row; removing C, D and B leaves A,E.
    model.removeRowList({4, 0, 2, 4});
    EXPECT_EQ(gridTestIds(model), QStringLiteral("A,E"));
}

// Matching ignores case and treats any run of blanks as a single blank, but blanks are not
// removed, so 112233 does not find "11 22  33".
TEST(CardGridModel, FindsIdentifiersWithBlanksReducedAndCaseIgnored) {
    CardGridModel model(gridTestColumns());
    model.setRows({gridTestRow("0a0b0c0d0e"), gridTestRow("11 22  33")});
    EXPECT_EQ(model.findHardwareId(QStringLiteral("0A0B0C0D0E")), std::optional<int>(0));
    EXPECT_EQ(model.findHardwareId(QStringLiteral("11  22 33")), std::optional<int>(1));
    EXPECT_EQ(model.findHardwareId(QStringLiteral("112233")), std::nullopt);
    EXPECT_EQ(ReducedBlanks(QStringLiteral(" a   b ")), QStringLiteral(" a b "));
}

// Matching ignores case. The search goes forward from the given row and column, then wraps to the
// top. From (0,2), Petr fails and the search reaches Ab at (2,2); from row 2, it wraps and finds
// Petr at (0,2). Empty or unmatched text gives nothing.
TEST(CardGridSearch, FromTheCurrentCellThenRoundFromTheTop) {
    CardGridModel model(gridTestColumns());
    model.setRows({gridTestRow("AB01", "Petr"), gridTestRow("CD02", "Pavel"), gridTestRow("EF03", "Ab")});
    using Hit = std::optional<std::pair<int, int>>;
    EXPECT_EQ(FindCardCell(model, 0, 0, QStringLiteral("ab")), Hit({0, 1}));
    EXPECT_EQ(FindCardCell(model, 0, 2, QStringLiteral("ab")), Hit({2, 2}));
    EXPECT_EQ(FindCardCell(model, 2, 0, QStringLiteral("pe")), Hit({0, 2}));
    EXPECT_EQ(FindCardCell(model, 1, 1, QStringLiteral("zz")), std::nullopt);
    EXPECT_EQ(FindCardCell(model, 1, 1, QString()), std::nullopt);
}

// The shown cells are joined by tabs, with the hardware id appended as the last field.
TEST(CardRowClipboard, RoundTripAndRefusals) {
    const QString text =
        CardRowClipboardText({QStringLiteral("Karta"), QStringLiteral("60,301"), QStringLiteral("Jan")},
                             QStringLiteral("00003C012D"));
    EXPECT_EQ(text, QStringLiteral("Karta\t60,301\tJan\t00003C012D"));
    const struct {
        QString text;
        bool ok;
    } cases[] = {
        {text, true},
        {text + QStringLiteral("\r\n"), true},
        {QStringLiteral("Karta\tJan\t00003C012D"), false},
        {text + QStringLiteral("\tnavíc"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        // With 3 columns expected, the text must split into exactly four fields, and a trailing
        // CRLF is tolerated. Three or five fields are refused, and so is an empty text.
        const auto row = ParseCardRowClipboard(c.text, 3);
        ASSERT_EQ(row.has_value(), c.ok) << c.text.toStdString();
        if (row) {
            EXPECT_EQ(row->hardwareId, QStringLiteral("00003C012D"));
            EXPECT_EQ(row->cells.size(), 3);
        }
    }
}

TEST(CardSummary, TextOfTheCounts) {
    EXPECT_EQ(
        CardSummaryText({1, 2, 3, 4, 5, 15}),
        QStringLiteral("Celkový součet karet (čipů) v systému\r\nUživatel = 1\r\nMaster = 2\r\nDelete = 3\r\n"
                       "Čtení = 4\r\nPřístup = 5\r\nCelkem = 15"));
    EXPECT_EQ(CardSummaryTitle(), QStringLiteral("Počet karet"));
}

} // namespace
} // namespace vesk
