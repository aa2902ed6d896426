/*
 * Checks how a reader-interface ordering converts between comma-separated text and an
 * OrderingTable: parsing, the inputs it refuses, formatting, a round trip, and the fixed error
 * message.
 */
#include "readers/readerinterface/ReaderInterfaceText.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ReaderInterfaceText, ByteOrder) {
    const auto ordering = OrderingFromText(u"3,1,2");
    ASSERT_TRUE(ordering);
    OrderingTable expected{};
    expected[0] = 3;
    expected[1] = 1;
    expected[2] = 2;
    EXPECT_EQ(*ordering, expected);

    // An empty field between commas parses as 0, negative values are accepted, and a space after a
    // comma is tolerated.
    const auto gaps = OrderingFromText(u"1,,-3, 4");
    ASSERT_TRUE(gaps);
    EXPECT_EQ((*gaps)[1], 0);
    EXPECT_EQ((*gaps)[2], -3);
    EXPECT_EQ((*gaps)[3], 4);

    for (const char16_t* bad : {u"", u"  ", u"1,x", u"128", u"-129", u"1.5"})
        EXPECT_FALSE(OrderingFromText(bad)) << QString::fromUtf16(bad).toStdString();

    // In the identity ordering, entry i holds i + 1, so the text starts "1,2,3,...". Only the
    // first 12 characters are compared.
    EXPECT_EQ(OrderingToText(identityOrdering()).left(12), QStringLiteral("1,2,3,4,5,6,"));
    EXPECT_EQ(OrderingFromText(OrderingToText(*gaps)), gaps);
    EXPECT_EQ(OrderingErrorText(),
              QStringLiteral("Chybně zadané uspořádání (max 32 hodnot -127 až 127 oddělených čárkami)"));
}

} // namespace
} // namespace vesk
