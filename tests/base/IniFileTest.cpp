/*
 * Tests IniFile, which keeps a file's lines as they were read so that serialize gives the same
 * bytes back, looks up sections and keys in any case, and cleans read and written text the same
 * way. Line ends may be CR, LF or both, and serialize writes CR LF unless told otherwise. Bytes
 * that are not UTF-8 survive reading a value and writing it back.
 */
#include "base/IniFile.h"
#include "base/Utf8KeepingBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Only the first = splits key from value, and quotes stay part of the value; section and key names
// match in any case.
TEST(IniFile, RoundTripKeepsOrderCaseAndRawValues) {
    const QByteArray text = "[Zarizeni 9]\r\nTyp=47\r\nPopis=Čtečka RT37 = vchod\r\nHeslo=\"x\"\r\n\r\n"
                            "[Zarizeni 3]\r\nTyp=39\r\n";
    IniFile ini;
    ini.parse(text);
    EXPECT_EQ(ini.serialize(), text);
    EXPECT_EQ(ini.sections(), QStringList({"Zarizeni 9", "Zarizeni 3"}));
    EXPECT_EQ(ini.readString("zarizeni 9", "POPIS"), QStringLiteral("Čtečka RT37 = vchod"));
    EXPECT_EQ(ini.readString("Zarizeni 9", "Heslo"), QStringLiteral("\"x\""));
}

// The line breaks are dropped from the written value, so it stays one line under one key.
TEST(IniFile, WrittenTextNeverCreatesKeysOrSections) {
    IniFile ini;
    ini.writeString("A", "Popis", "jedna\r\n[B]\nTyp=5\0x");
    IniFile back;
    back.parse(ini.serialize());
    EXPECT_EQ(back.sections(), QStringList({"A"}));
    EXPECT_EQ(back.keys("A"), QStringList({"Popis"}));
    EXPECT_EQ(back.readString("A", "Popis"), QStringLiteral("jedna[B]Typ=5"));
}

TEST(IniFile, NumbersAndDefaults) {
    IniFile ini;
    ini.parse("[S]\nA=12\nB=abc\nC=$1F\nD=-7\nE=1\nF=0\nG=3,5\nH=2.25\nI=99999999999\n");
    struct Case {
        const char* key;
        int expected;
    } ints[] = {{"A", 12}, {"B", -1}, {"C", 31}, {"D", -7}, {"missing", -1}, {"I", -1}};
    for (const auto& c : ints)
        EXPECT_EQ(ini.readInteger("S", c.key, -1), c.expected) << c.key;
    EXPECT_TRUE(ini.readBool("S", "E", false));
    EXPECT_FALSE(ini.readBool("S", "F", true));
    EXPECT_TRUE(ini.readBool("S", "missing", true));
    EXPECT_DOUBLE_EQ(ini.readFloat("S", "G", 0), 3.5);
    EXPECT_DOUBLE_EQ(ini.readFloat("S", "H", 0), 2.25);
}

// Whatever line ends were read, even with no last line end, serialize writes CR LF after each
// line.
TEST(IniFile, CrLfAndCrAloneAllEndLines) {
    struct Case {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"CR LF", "[Zarizeni 3]\r\nPopis=Vrata\r\nHeslo=tajne\r\n"},
        {"LF", "[Zarizeni 3]\nPopis=Vrata\nHeslo=tajne\n"},
        {"CR", "[Zarizeni 3]\rPopis=Vrata\rHeslo=tajne\r"},
        {"mixed, no last line end", "[Zarizeni 3]\rPopis=Vrata\r\n\nHeslo=tajne"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini;
        ini.parse(c.text);
        EXPECT_EQ(ini.keys("Zarizeni 3"), QStringList({"Popis", "Heslo"}));
        EXPECT_EQ(ini.readString("Zarizeni 3", "Popis"), "Vrata");
        EXPECT_EQ(ini.serialize(), QByteArray("[Zarizeni 3]\r\nPopis=Vrata\r\nHeslo=tajne\r\n"));
    }
}

// The bytes of a literal that holds NUL bytes, without its terminating one.
template <size_t N> QByteArray raw(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// What is read is cleaned as writing cleans it, so reading what was written gives it back, and
// saving a loaded file and loading it again changes nothing.
TEST(IniFile, ReadingCleansAsWritingDoes) {
    struct Case {
        const char* name;
        QByteArray text;
        const char* key;
        const char* value;
    } cases[] = {
        {"NUL inside a key", raw("[S]\nTyp\0=47\n"), "Typ", "47"},
        {"NUL inside a value", raw("[S]\nPopis=a\0b\n"), "Popis", "ab"},
        {"blanks and control characters around", "[S]\n \tPopis \x01= x y\x02 \n", "Popis", "x y"},
        {"byte-order mark", "\xEF\xBB\xBF[S]\nPopis=x\n", "Popis", "x"},
        {"byte-order mark on a later line", "[S]\n\xEF\xBB\xBFPopis=x\n", "Popis", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile first;
        first.parse(c.text);
        EXPECT_EQ(first.keys("S"), QStringList({c.key}));
        EXPECT_EQ(first.readString("S", c.key), QString::fromUtf8(c.value));
        IniFile second;
        second.parse(first.serialize());
        EXPECT_EQ(second.serialize(), first.serialize());
        IniFile written;
        written.writeString("S", c.key, first.readString("S", c.key));
        EXPECT_EQ(written.serialize(), first.serialize());
    }
}

// A header without a name and without keys disappears; one with keys becomes section "", and keys
// before any header join that same section, so the fourth case has a single "" section.
TEST(IniFile, SavedSectionsReadBackTheSame) {
    struct Case {
        const char* name;
        QByteArray text;
        QStringList sections;
    } cases[] = {
        {"empty header before the first section", "[]\n[A]\nx=1\n", {"A"}},
        {"blank header alone", "[ ]\n", {}},
        {"empty header later, with a key", "[A]\n[]\ny=2\n", {"A", ""}},
        {"keys before any header, then an empty one", "x=1\n[]\ny=2\n[A]\n", {"", "A"}},
        {"named section without keys", "[A]\n[B]\nx=1\n", {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile first;
        first.parse(c.text);
        EXPECT_EQ(first.sections(), c.sections);
        IniFile second;
        second.parse(first.serialize());
        EXPECT_EQ(second.sections(), c.sections);
        EXPECT_EQ(second.serialize(), first.serialize());
    }
}

// The password has 8 characters, one for each of its bytes, including the two that are not UTF-8;
// encodeUtf8KeepingBytes turns them back into the same bytes, and the key holding such a byte is
// written back unchanged too.
TEST(IniFile, BytesThatAreNotUtf8AreKeptAsTheyAre) {
    const QByteArray text = "[Zarizeni 14]\r\nHeslo=t\xE1mprel\xC8\r\nPopis=\xC4\x8Ct\xC4\x8D\r\n"
                            "N\xE1zev=\xED\xA0\x80\xF5\r\n";
    IniFile ini;
    ini.parse(text);
    EXPECT_TRUE(ini.hasUndecodedBytes());
    EXPECT_EQ(ini.serialize(), text);
    EXPECT_EQ(ini.readString("Zarizeni 14", "Popis"), QStringLiteral("Čtč"));
    const QString password = ini.readString("Zarizeni 14", "Heslo");
    EXPECT_EQ(password.size(), 8);
    EXPECT_EQ(encodeUtf8KeepingBytes(password), QByteArray("t\xE1mprel\xC8"));

    IniFile written; // through the unit record and back
    for (const QString& key : ini.keys("Zarizeni 14"))
        written.writeString("Zarizeni 14", key, ini.readString("Zarizeni 14", key));
    EXPECT_EQ(written.serialize(), text);

    IniFile clean;
    clean.parse("[Zarizeni 14]\r\nPopis=\xC4\x8Ct\xC4\x8D\r\n");
    EXPECT_FALSE(clean.hasUndecodedBytes());
}

// The duplicate key a and the second header [s] are dropped while parsing, and the lines under [s]
// join S. Rewriting b changes B in place with its case kept, a new key goes after the comment at
// the end, and deleting a removes A.
TEST(IniFile, FirstKeyWinsAndRewritingKeepsThePlace) {
    IniFile ini;
    ini.parse("[S]\nA=1\nB=2\na=3\n[s]\nC=4\n; note\n");
    EXPECT_EQ(ini.sections(), QStringList({"S"}));
    EXPECT_EQ(ini.readInteger("S", "A", 0), 1);
    ini.writeString("S", "b", "20");
    ini.writeInteger("s", "D", -5);
    EXPECT_EQ(ini.serialize(IniFile::LineEnding::Lf), QByteArray("[S]\nA=1\nB=20\nC=4\n; note\nD=-5\n"));
    ini.deleteKey("S", "a");
    EXPECT_EQ(ini.keys("S"), QStringList({"B", "C", "D"}));
    EXPECT_EQ(ini.readInteger("S", "d", 0), -5);
    IniFile other;
    other.writeString("S", "c", "x");
    EXPECT_EQ(ini.keysMissingFrom("S", other), QStringList({"B", "D"}));
}

// A section written from scratch is indexed in one go when it is next read; until then a key
// written twice must still end up once, in its first place, with its last value.
TEST(IniFile, KeysWrittenTwiceBeforeAnyReadStayOne) {
    IniFile ini;
    ini.writeString("S", "A", "1");
    ini.writeString("S", "B", "2");
    ini.writeString("S", "a", "3");
    ini.writeString("T", "X", "x");
    ini.writeString("S", "C", "4");
    ini.writeString("S", "b", "5");
    EXPECT_EQ(ini.keys("S"), QStringList({"A", "B", "C"}));
    EXPECT_EQ(ini.readString("S", "a"), "3");
    // Written after a read: looked up in the index, then appended or rewritten.
    ini.writeString("S", "c", "6");
    ini.writeString("S", "D", "7");
    ini.writeString("S", "d", "8");
    ini.deleteKey("S", "B");
    ini.writeString("S", "E", "9");
    // A keeps its place with the value 3, B is gone, and a blank line separates the two sections.
    EXPECT_EQ(ini.serialize(IniFile::LineEnding::Lf), QByteArray("[S]\nA=3\nC=6\nD=8\nE=9\n\n[T]\nX=x\n"));

    // Many keys in a row, every tenth written again: each once, with its second value.
    IniFile big;
    // At i = 9 the key KARTA4 is written with -9, so Karta4 keeps its place and its name but takes
    // -9, while Karta5 keeps 5.
    for (int i = 0; i < 5000; ++i) {
        big.writeInteger("K", QStringLiteral("Karta%1").arg(i), i);
        if (i % 10 == 9)
            big.writeInteger("K", QStringLiteral("KARTA%1").arg(i - 5), -i);
    }
    const QStringList keys = big.keys("K");
    ASSERT_EQ(keys.size(), 5000);
    EXPECT_EQ(keys[4], "Karta4");
    EXPECT_EQ(big.readInteger("K", "karta4", 0), -9);
    EXPECT_EQ(big.readInteger("K", "Karta5", 0), 5);
    IniFile reread;
    reread.parse(big.serialize());
    EXPECT_EQ(reread.serialize(), big.serialize());
}

// With the second option set, the saved file has no read permission for group or others.
TEST(IniFile, AtomicSaveWithOwnerOnlyMode) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.seznam");
    IniFile ini;
    ini.writeString("Zarizeni 1", "Heslo", "tajne");
    ASSERT_TRUE(ini.save(path, {IniFile::LineEnding::CrLf, true}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Zarizeni 1]\r\nHeslo=tajne\r\n"));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

} // namespace
} // namespace vesk
