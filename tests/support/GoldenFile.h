#pragma once

#include <QString>

#include <gtest/gtest.h>

namespace vesk::test {

// Compares `actual` with the checked-in text file `relativePath` (below tests/). A mismatch
// fails with a line diff of the two. With VESK_UPDATE_GOLDEN=1 in the environment the file is
// rewritten from `actual` instead, and the test passes.
::testing::AssertionResult matchesGoldenFile(const QString& actual, const QString& relativePath);

// The differing lines of two texts with two lines of context, "-" for expected and "+" for actual
// lines, each run of changes headed by "@@ line N @@" (N counts the expected text's lines).
QString lineDiff(const QString& expected, const QString& actual);

} // namespace vesk::test
