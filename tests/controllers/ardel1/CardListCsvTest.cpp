/*
 * Checks the card-list CSV writer and importer. The writer's exact bytes are checked, as is the
 * import of a fixture file in each mode against a list that already holds two cards. The tests
 * count the lines refused, check the older 2011 file layout and map the open dialog's filter index
 * to a mode. Fixture files are read from the csv folder under VESK_TEST_SOURCE_DIR.
 */
#include "controllers/CardListCsv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// EXPECT rather than ASSERT: a missing fixture yields empty bytes and the test goes on to fail its
// comparisons.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(VESK_TEST_SOURCE_DIR "/controllers/ardel1/csv/") + QString::fromUtf8(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Flattens rows into "type|id|name" strings so that a mismatch prints readable lists.
QStringList texts(const std::vector<CardRow>& rows) {
    QStringList out;
    for (const CardRow& r : rows)
        out << r.type + u'|' + r.id + u'|' + r.name;
    return out;
}

// The id 0909090909 is also in the fixture, which is what tells AddKeep and AddOverwrite apart.
const std::vector<CardRow> kExisting{
    {QStringLiteral("Karta"), QStringLiteral("0909090909"), QStringLiteral("Původní")},
    {QStringLiteral("Delete karta"), QStringLiteral("5555555555"), QStringLiteral("Mazací")},
};

TEST(CardListCsv, WritesTheFileByteForByte) {
    const std::vector<CardRow> rows{
        {QStringLiteral("Master karta"), QStringLiteral("0A1B2C3D4E"), QStringLiteral("Správce")},
        {QStringLiteral("iButton"), QStringLiteral("0102030405F0"), QString()}};
    // The expected output is a UTF-8 BOM, the section line, the header row, then
    // semicolon-separated rows ending in CRLF. An empty name still leaves its trailing semicolon.
    EXPECT_EQ(WriteV1CardListCsv(rows),
              QByteArray("\xef\xbb\xbf[Seznam karet]\r\nTyp;ID;Jm\xc3\xa9no majitele\r\n"
                         "Master karta;0A1B2C3D4E;Spr\xc3\xa1vce\r\niButton;0102030405F0;\r\n"));
    std::vector<CardRow> back;
    // Load replaces the list, so the empty vector ends up equal to the written rows.
    ImportV1CardListCsv(WriteV1CardListCsv(rows), CardImportMode::Load, back);
    EXPECT_EQ(back, rows);
}

TEST(CardListCsv, EachImportMode) {
    const QByteArray file = fixture("import.csv");
    struct Case {
        CardImportMode mode;
        QStringList rows;
        int refused;
    };
    const QStringList fromFile{QStringLiteral("Master karta|0A1B2C3D4E|Správce"),
                               QStringLiteral("Karta|003c012d11|Novák Jan"),
                               QStringLiteral("iButton|0102030405F0|"), QStringLiteral("Karta|0909090909|"),
                               QStringLiteral("Karta|0123456789|Dvacet znaků")};
    // In every mode the same single line of the file is refused.
    const Case cases[] = {
        // The list is replaced; the repeated line and ";;" are left out; "[Zaznamy]" is not cards.
        {CardImportMode::Load, fromFile, 1},
        // Identifiers already listed keep their rows.
        {CardImportMode::AddKeep,
         QStringList{QStringLiteral("Karta|0909090909|Původní"),
                     QStringLiteral("Delete karta|5555555555|Mazací"), fromFile[0], fromFile[1], fromFile[2],
                     fromFile[4]},
         1},
        // ... or take the file's.
        {CardImportMode::AddOverwrite,
         QStringList{QStringLiteral("Karta|0909090909|"), QStringLiteral("Delete karta|5555555555|Mazací"),
                     fromFile[0], fromFile[1], fromFile[2], fromFile[4]},
         1},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the existing list.
        std::vector<CardRow> rows = kExisting;
        const CardImportResult r = ImportV1CardListCsv(file, c.mode, rows);
        // Joined with newlines so that the whole list shows in a failure message.
        EXPECT_EQ(texts(rows).join(u'\n').toStdString(), c.rows.join(u'\n').toStdString())
            << static_cast<int>(c.mode);
        EXPECT_EQ(r.refused, c.refused) << static_cast<int>(c.mode);
    }
}

// The line break that ends the last line starts no empty line, which would be refused.
TEST(CardListCsv, AWrittenFileReadsBackWithNothingRefused) {
    const std::vector<CardRow> written{{QStringLiteral("Karta"), QStringLiteral("0A0B0C0D0E"), QStringLiteral("Jan")},
                                       {QStringLiteral("iButton"), QStringLiteral("0102030405F0"), QString()}};
    std::vector<CardRow> read;
    // Two written rows read back with nothing refused give added == 2.
    const CardImportResult r = ImportV1CardListCsv(WriteV1CardListCsv(written), CardImportMode::Load, read);
    EXPECT_EQ(read, written);
    EXPECT_EQ(r.refused, 0);
    EXPECT_EQ(r.added, 2);
}

TEST(CardListCsv, Version2011FileTakesEverySecondCharacter) {
    std::vector<CardRow> rows = kExisting;
    // The 2011 import replaces the existing list: only the file's one card remains.
    ImportV1CardListCsv(fixture("import2011.csv"), CardImportMode::Import2011, rows);
    EXPECT_EQ(texts(rows), QStringList{QStringLiteral("Karta|0123456789|Starý")});
}

TEST(CardListCsv, ModeOfTheOpenDialogsFilter) {
    // Filter indexes 1 to 4 map in order to the four modes.
    EXPECT_EQ(CardImportModeOfFilter(1), CardImportMode::Load);
    EXPECT_EQ(CardImportModeOfFilter(2), CardImportMode::AddKeep);
    EXPECT_EQ(CardImportModeOfFilter(3), CardImportMode::AddOverwrite);
    EXPECT_EQ(CardImportModeOfFilter(4), CardImportMode::Import2011);
}

} // namespace
} // namespace vesk
