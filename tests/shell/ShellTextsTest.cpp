/*
 * Tests small helpers of the shell that work without a window. They cover the program's version
 * line and build-date parsing, the lookup of help files under a base directory, the import of a
 * code table from the first bytes of a file, and the placement of a secondary window relative to
 * the main one. Each test builds its input in memory or in a temporary directory and compares the
 * results against literals.
 */
#include "base/CodeTableImport.h"
#include "base/HelpPath.h"
#include "base/ProgramVersion.h"
#include "base/WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// A date must be year/month/day with two-digit month and day and must exist, so 2024/4/24 and
// 2024/02/30 are refused. Without a date the line ends after the version.
TEST(ProgramVersion, VersionLineAndBuildDate) {
    EXPECT_EQ(versionLine(versionText(1, 2, 3, 4), parseBuildDate("2024/04/24")),
              QStringLiteral("Verze 1.2.3.4, vytvořeno 24.4.2024"));
    EXPECT_EQ(versionLine("1.0.0.1", parseBuildDate("2025/12/01")),
              QStringLiteral("Verze 1.0.0.1, vytvořeno 1.12.2025"));
    for (const char* bad : {"", "2024-04-24", "2024/4/24", "2024/02/30", "abcd/ef/gh"})
        EXPECT_FALSE(parseBuildDate(bad).has_value()) << bad;
    EXPECT_EQ(versionLine("1.2.3.4", std::nullopt), QStringLiteral("Verze 1.2.3.4"));
    EXPECT_TRUE(
        programVersionLine().startsWith(QStringLiteral("Verze ") + programVersion() + ", vytvořeno "));
}

// Backslashes and ./ are accepted. A missing file, a directory, an empty or bare-dot path, any
// path that leaves the base through .., and absolute paths in either slash style give no result.
TEST(HelpPath, BackslashesAndTheWorkingDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Help"));
    QFile f(dir.filePath("Help/ArdelReader.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QDir(dir.path()).mkpath("Help/Adresar.html")); // a directory is no document
    const QString expected = QFileInfo(f.fileName()).absoluteFilePath();

    EXPECT_EQ(resolveHelpFile("Help\\ArdelReader.pdf", dir.path()), expected);
    EXPECT_EQ(resolveHelpFile("Help/ArdelReader.pdf", dir.path()), expected);
    EXPECT_EQ(resolveHelpFile("Help/./ArdelReader.pdf", dir.path()), expected);
    for (const char* path : {"Help/Chybi.pdf", "Help/Adresar.html", "", ".", "../x/Help/ArdelReader.pdf",
                             "Help/../../ArdelReader.pdf", "/etc/hostname", "\\etc\\hostname"})
        EXPECT_FALSE(resolveHelpFile(QString::fromUtf8(path), dir.path()).has_value()) << path;

    // The missing-help text shows the path with forward slashes.
    EXPECT_EQ(missingHelpText("Help\\Karty.html"), QStringLiteral("Není soubor s nápovědou:Help/Karty.html"));
}

// Each file holds the bytes 255, 254, … counting down, so a loaded table starts at 255 and its
// entry 255 is 0. A 300-byte file loads from its first bytes, while a 100-byte one is too short
// and its size is reported.
TEST(CodeTableImport, FirstBytesOfTheFile) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, int size) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray data(size, 0);
        for (int i = 0; i < size; ++i)
            data[i] = static_cast<char>(255 - i % 256);
        f.write(data);
        return f.fileName();
    };

    const CodeTableImport longer = importCodeTable(write("dlouha.CodeTable", 300));
    EXPECT_EQ(longer.status, CodeTableImport::Status::Loaded);
    EXPECT_EQ(longer.table[0], 255);
    EXPECT_EQ(longer.table[255], 0);

    const QString shortPath = write("kratka.CodeTable", 100);
    const CodeTableImport shorter = importCodeTable(shortPath);
    EXPECT_EQ(shorter.status, CodeTableImport::Status::TooShort);
    EXPECT_EQ(shorter.size, 100);
    EXPECT_TRUE(codeTableImportMessage(shorter, shortPath).contains(shortPath));

    EXPECT_EQ(importCodeTable("").status, CodeTableImport::Status::NoFile);
    EXPECT_EQ(importCodeTable(dir.filePath("chybi.CodeTable")).status, CodeTableImport::Status::NoFile);
    // A directory counts as no file, like an empty or missing path.
    EXPECT_EQ(importCodeTable(dir.path()).status, CodeTableImport::Status::NoFile);
    // An import that found no file under an empty path yields an empty message.
    EXPECT_TRUE(codeTableImportMessage(importCodeTable(""), "").isEmpty());
}

// With no screen given, the design position is added to the main window's, yet 2120 lands as 200
// would. With a screen, the 400×300 window is pulled back inside it, so 1800,1000 ends at 1520,780
// and a main window at -500,-500 yields 0,0.
TEST(WindowPlacement, DesignPositionRelativeToTheMainWindow) {
    struct Case {
        QPoint main, design;
        QRect screen;
        QPoint expected;
    } cases[] = {
        {{100, 50}, {200, 150}, {}, {300, 200}},
        {{100, 50}, {2120, 150}, {}, {300, 200}}, // designed on a second monitor
        {{100, 50}, {1919, 0}, {}, {2019, 50}},
        {{1920, 0}, {200, 100}, {1920, 0, 1920, 1080}, {2120, 100}},
        {{100, 50}, {1800, 1000}, {0, 0, 1920, 1080}, {1920 - 400, 1080 - 300}}, // kept on the monitor
        {{-500, -500}, {10, 10}, {0, 0, 1920, 1080}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secondaryWindowPosition(c.main, c.design, {400, 300}, c.screen), c.expected)
            << c.design.x() << "," << c.design.y();
}

} // namespace
} // namespace vesk
