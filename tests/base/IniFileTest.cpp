#include "base/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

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
