/*
 * Tests the records commands, each run as a separate DemoRun of veskctl against the demo
 * installation and checked by exit code, printed lines and errors. Reading units 2 and 1 shows the
 * two log layouts. A log saved to CSV and shown again must print the same lines. Erasing needs
 * --yes, with the maintenance key file placed in the working directory first.
 */
#include "cli/DemoRun.h"
#include "sim/MaintenanceKey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(RecordsCommands, ReadPrintsTheLogOfEitherVersion) {
    test::DemoRun v1({"records", "read", "2"});
    ASSERT_EQ(v1.code, 0) << v1.errors();
    const QStringList l1 = v1.lines();
    // There are eight lines: the header, six records and the closing count line.
    ASSERT_EQ(l1.size(), 8) << l1.join('\n').toStdString();
    EXPECT_EQ(l1.front(), QStringLiteral("Datum;Typ;ID;Jméno"));
    EXPECT_EQ(l1[2], QStringLiteral("16.5.2024 7:12;Karta;003C012D11;Novak Jan"));
    EXPECT_EQ(l1.back(), QStringLiteral("Počet:6"));

    test::DemoRun v2({"records", "read", "1"});
    ASSERT_EQ(v2.code, 0) << v2.errors();
    // Unit 1's log has an extra reader column compared with unit 2's.
    EXPECT_EQ(v2.lines().front(), QStringLiteral("Datum;Typ;Čtečka;ID;Jméno"));
    EXPECT_TRUE(
        v2.lines().contains(QStringLiteral("16.5.2024 7:32:11;Přístup Wiegand26;2;12AB34;Svobodova Eva")));
}

TEST(RecordsCommands, SavedOverTheUsbPortAndShownBackTheSame) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("zaznamy.csv"));
    test::DemoRun read({"--adapter", "Pristupovy system v.2", "records", "read", "1", "-o", csv});
    ASSERT_EQ(read.code, 0) << read.errors();
    // With -o the records go to the file, so only the count is printed.
    EXPECT_EQ(read.lines(), QStringList{QStringLiteral("Počet:6")});
    test::DemoRun printed({"records", "read", "1"});
    test::DemoRun shown({"records", "show", csv});
    ASSERT_EQ(shown.code, 0) << shown.errors();
    QStringList expected = printed.lines();
    // show prints no count line, so the printed reading is compared without it.
    expected.removeLast(); // "Počet:6"
    EXPECT_EQ(shown.lines(), expected);
}

TEST(RecordsCommands, EraseAsksUnlessToldYes) {
    QTemporaryDir dir;
    // Restores the working directory when the test ends, even after a failed ASSERT, because the
    // key file below is written relative to the current directory.
    struct BackToDirectory {
        QString path = QDir::currentPath();
        ~BackToDirectory() { QDir::setCurrent(path); }
    } back;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QFile key(QStringLiteral("SuperMode.txt"));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(sim::maintenanceKeyLine(sim::kDefaultMaintenanceKey).toUtf8() + "\r\n");
    key.close();

    // Without --yes the question gets no answer, so the erase fails and nothing is reported as
    // erased.
    test::DemoRun refused({"records", "erase", "2"});
    EXPECT_NE(refused.code, 0);
    EXPECT_FALSE(refused.lines().contains(QStringLiteral("Záznamy smazány")));
    for (const char* id : {"2", "1"}) {
        test::DemoRun erased({"records", "erase", id, "--yes"});
        EXPECT_EQ(erased.code, 0) << id << erased.errors();
        EXPECT_TRUE(erased.lines().contains(QStringLiteral("Záznamy smazány"))) << id;
    }
}

} // namespace
} // namespace vesk
