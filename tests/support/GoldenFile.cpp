/*
 * Compares test output with golden files. matchesGoldenFile reads the file below
 * VESK_TEST_SOURCE_DIR and, on a mismatch, fails with the lineDiff of the two texts; with
 * VESK_UPDATE_GOLDEN=1 it writes the file instead and passes. lineDiff builds a
 * longest-common-subsequence table of the lines and walks it into Same, Removed and Added steps.
 * It then prints only the changed steps and their neighbours, grouped into headed hunks.
 */
#include "support/GoldenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace vesk::test {

namespace {

// This is the number of steps shown on each side of a changed step.
constexpr int kContext = 2;

enum class Op { Same, Removed, Added };

struct Step {
    Op op;
    int expectedLine; // 0-based line in the expected text where the step stands
    QString text;
};

// Longest common subsequence of the lines; the files compared are a few hundred lines at most.
std::vector<Step> diffSteps(const QStringList& a, const QStringList& b) {
    const auto n = static_cast<size_t>(a.size());
    const auto m = static_cast<size_t>(b.size());
    // common[i][j] is the LCS length of a[i..] and b[j..]; the extra zero row and column let the
    // recurrence read one past the end. The table takes (n+1)*(m+1) ints.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] =
                a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<Step> steps;
    size_t i = 0;
    size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            steps.push_back({Op::Same, static_cast<int>(i), a[i]});
            ++i;
            ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            // An added line carries the current expected index, which is the expected line it
            // comes before.
            steps.push_back({Op::Added, static_cast<int>(i), b[j]});
            ++j;
        } else {
            steps.push_back({Op::Removed, static_cast<int>(i), a[i]});
            ++i;
        }
    }
    return steps;
}

QString absolutePath(const QString& relativePath) {
    return QDir(QStringLiteral(VESK_TEST_SOURCE_DIR)).filePath(relativePath);
}

} // namespace

QString lineDiff(const QString& expected, const QString& actual) {
    // split keeps empty parts, so a text ending in a newline yields a final empty line, and a
    // missing final newline shows up as a change.
    const std::vector<Step> steps = diffSteps(expected.split(u'\n'), actual.split(u'\n'));
    // Each step is shown when a change lies within kContext steps of it.
    std::vector<bool> shown(steps.size(), false);
    for (size_t k = 0; k < steps.size(); ++k) {
        if (steps[k].op == Op::Same)
            continue;
        // from is clamped at 0 instead of letting the unsigned subtraction wrap, and to is capped
        // at the step count.
        const size_t from = k >= kContext ? k - kContext : 0;
        const size_t to = std::min(steps.size(), k + kContext + 1);
        std::fill(shown.begin() + static_cast<std::ptrdiff_t>(from),
                  shown.begin() + static_cast<std::ptrdiff_t>(to), true);
    }
    QString out;
    for (size_t k = 0; k < steps.size(); ++k) {
        if (!shown[k])
            continue;
        if (k == 0 || !shown[k - 1])
            out += QStringLiteral("@@ line %1 @@\n").arg(steps[k].expectedLine + 1);
        const QChar mark = steps[k].op == Op::Same ? u' ' : steps[k].op == Op::Removed ? u'-' : u'+';
        out += mark + steps[k].text + u'\n';
    }
    return out;
}

::testing::AssertionResult matchesGoldenFile(const QString& actual, const QString& relativePath) {
    const QString path = absolutePath(relativePath);
    // Update mode writes whatever actual is and always passes, so any wrong output becomes the new
    // golden text.
    if (qEnvironmentVariable("VESK_UPDATE_GOLDEN") == QStringLiteral("1")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile replaces the target only on commit(), so a failed write leaves the old golden
        // file in place.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(actual.toUtf8()) < 0 || !file.commit())
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure()
               << "no golden file " << path.toStdString() << " (VESK_UPDATE_GOLDEN=1 writes it)";
    // The comparison is exact, so line endings and trailing newlines must match as well.
    const QString expected = QString::fromUtf8(file.readAll());
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << relativePath.toStdString()
           << " differs (- golden file, + now; VESK_UPDATE_GOLDEN=1 rewrites it):\n"
           << lineDiff(expected, actual).toStdString();
}

} // namespace vesk::test
