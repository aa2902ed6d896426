/*
 * Tests storing a 256-byte code table as a raw file, its hexadecimal text form, and helpers that
 * make, compare and check tables. The fixture owns a temporary directory, so every file test
 * starts in an empty place that is removed afterwards.
 */
#include "cipher/CodeTableFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vesk {
namespace {

// Entry i is 255 - i, so the first and last bytes differ and any reversal or shift shows. Its text
// starts "FFFEFD" and ends "020100".
CodeTable countingTable() {
    CodeTable t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<uint8_t>(255 - i);
    return t;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct CodeTableFileTest : ::testing::Test {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(CodeTableFileTest, SaveWritesRawBytesForTheOwnerOnly) {
    const QString file = path("a.CodeTable");
    ASSERT_TRUE(SaveCodeTableFile(file, countingTable()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 256);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 255);
    EXPECT_EQ(static_cast<uint8_t>(bytes[255]), 0);
    // The mode is read with stat and masked to permission bits. 0600 means read and write for the
    // owner and nothing for group or others.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CodeTable loaded{};
    ASSERT_TRUE(LoadCodeTableFile(file, loaded));
    EXPECT_EQ(loaded, countingTable());
}

TEST_F(CodeTableFileTest, SaveFailureReportsAndKeepsNothing) {
    QString error;
    // The directory doesn't exist, so the save fails and the fixed error text is handed back
    // through the pointer.
    EXPECT_FALSE(SaveCodeTableFile(path("missing-dir/x.CodeTable"), countingTable(), &error));
    EXPECT_EQ(error, QStringLiteral("Chyba při ukládání"));
}

// A longer file loads only its first 256 bytes: entry 255 is 0x43 from the file, not the filler. A
// 255-byte file is refused.
TEST_F(CodeTableFileTest, LoadTakesTheFirst256BytesAndRefusesShortFiles) {
    QByteArray longer(300, '\x11');
    longer[0] = '\x42';
    longer[255] = '\x43';
    writeBytes(path("long.CodeTable"), longer);
    writeBytes(path("short.CodeTable"), QByteArray(255, '\x22'));

    CodeTable t{};
    ASSERT_TRUE(LoadCodeTableFile(path("long.CodeTable"), t));
    EXPECT_EQ(t[0], 0x42);
    EXPECT_EQ(t[255], 0x43);
    EXPECT_EQ(t[100], 0x11);

    const CodeTable before = countingTable();
    struct Case {
        const char* file;
        const char* messagePart;
    } cases[] = {{"short.CodeTable", "krátký"}, {"none.CodeTable", "nelze otevřít"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Starting from a known non-zero table lets the next checks show that a failed load leaves
        // the caller's table untouched.
        CodeTable table = before;
        QString error;
        EXPECT_FALSE(LoadCodeTableFile(path(c.file), table, &error));
        EXPECT_EQ(table, before);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.messagePart))) << error.toStdString();
    }
}

// The text has two upper-case digits per entry, 512 characters in all. Parsing accepts lower case
// as well.
TEST(CodeTableText, UpperCaseRoundTrip) {
    const QString text = CodeTableToText(countingTable());
    ASSERT_EQ(text.size(), 512);
    EXPECT_TRUE(text.startsWith(QStringLiteral("FFFEFD")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("020100")));
    EXPECT_EQ(CodeTableFromText(text), countingTable());
    EXPECT_EQ(CodeTableFromText(text.toLower()), countingTable());
}

TEST(CodeTableText, ShortBadAndLongTexts) {
    // Short text fills only the leading entries, and the rest stay zero.
    CodeTable t = CodeTableFromText(QStringLiteral("0A1b2C3d4E"));
    EXPECT_EQ(t[0], 0x0A);
    EXPECT_EQ(t[1], 0x1B);
    EXPECT_EQ(t[4], 0x4E);
    for (size_t i = 5; i < t.size(); ++i)
        ASSERT_EQ(t[i], 0) << i;

    // An odd digit count pads the last pair with "0".
    EXPECT_EQ(CodeTableFromText(QStringLiteral("ABC"))[1], 0xC0);

    // Each pair is parsed on its own: "12", "zz", "+F", " 1", "34". A pair that isn't two hex
    // digits gives 0, and parsing goes on with the next pair.
    t = CodeTableFromText(QStringLiteral("12zz+F 134"));
    EXPECT_EQ(t[0], 0x12);
    EXPECT_EQ(t[1], 0); // not hexadecimal
    EXPECT_EQ(t[2], 0); // a sign is not a digit
    EXPECT_EQ(t[3], 0); // nor is a blank
    EXPECT_EQ(t[4], 0x34);

    // Characters past the 512th are ignored.
    const QString longer = CodeTableToText(countingTable()) + QStringLiteral("EE");
    EXPECT_EQ(CodeTableFromText(longer), countingTable());
}

TEST(CodeTableHelpers, RandomZeroAndCompare) {
    // Two fresh random tables are expected to differ. IsAllZero must look at every entry, down to
    // the last one.
    const CodeTable a = NewRandomCodeTable();
    const CodeTable b = NewRandomCodeTable();
    EXPECT_FALSE(SameCodeTable(a, b));
    EXPECT_TRUE(SameCodeTable(a, a));
    EXPECT_FALSE(IsAllZero(a));
    EXPECT_TRUE(IsAllZero(CodeTable{}));
    CodeTable oneSet{};
    oneSet[255] = 1;
    EXPECT_FALSE(IsAllZero(oneSet));
}

} // namespace
} // namespace vesk
