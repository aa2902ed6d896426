/*
 * Tests Link's timed reads, sticky errors and status texts over a ScriptedTransport on a virtual
 * clock, where a read moves the clock forward to each scheduled delivery. readTimed returns the
 * budget left, so several reads can share one time budget. A transport failure records an error
 * that blocks further traffic until clearError.
 */
#include "link/Link.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Bytes;
using test::ScriptedTransport;

struct LinkFixture : ::testing::Test {
    VirtualClock clock;
    Link link{clock};
    ScriptedTransport* wire = nullptr;

    void SetUp() override {
        auto t = std::make_unique<ScriptedTransport>(clock);
        wire = t.get();
        link.attach(std::move(t));
    }
};

TEST_F(LinkFixture, ReadTimedChainsOneBudgetAcrossReads) {
    wire->deliverAfter(30, {1, 2});
    wire->deliverAfter(120, {3});
    uint8_t buf[3] = {};
    int remaining = link.readTimed(buf, 2, 200);
    // The two bytes arrive at 30, leaving 200 - 30 = 170; the third byte arrives at 120, leaving
    // 170 - 90 = 80.
    EXPECT_EQ(remaining, 170);
    remaining = link.readTimed(buf + 2, 1, remaining);
    EXPECT_EQ(remaining, 80);
    EXPECT_EQ(Bytes(buf, buf + 3), (Bytes{1, 2, 3}));
}

TEST_F(LinkFixture, ReadUpToStopsAtTheBudget) {
    wire->deliverAfter(10, {7});
    wire->deliverAfter(500, {8});
    uint8_t buf[2] = {};
    // Only the byte due at 10 arrives within 100 ms, so readUpTo returns a count of 1 and the
    // clock stops at the budget.
    EXPECT_EQ(link.readUpTo(buf, 2, 100), 1);
    EXPECT_EQ(clock.nowMs(), 100);
}

TEST_F(LinkFixture, ExhaustedBudgetReadsOnlyWhatOnePollDelivers) {
    wire->deliverAt(0, {1});
    wire->deliverAt(1, {2});
    uint8_t buf[2] = {};
    // A zero budget still takes what the first poll finds, the byte due at 0, and returns 0 left;
    // the byte due at 1 is not read.
    EXPECT_EQ(link.readTimed(buf, 2, 0), 0);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 0);
}

TEST_F(LinkFixture, ErrorIsStickyUntilCleared) {
    wire->failWith(FtStatus::FailedToWrite);
    const Bytes frame{0, 2};
    // After a failed write the error stays: later writes return 0, rxCount hides the waiting byte
    // and reads return nothing. After clearError the byte can be seen again and writes go through.
    EXPECT_EQ(link.write(frame), 0);
    EXPECT_EQ(link.error(), QStringLiteral("FT_Write  - Failed to write..."));
    wire->failWith(FtStatus::Ok);
    wire->deliverAt(0, {5});
    EXPECT_EQ(link.write(frame), 0);
    EXPECT_EQ(link.rxCount(), 0u);
    uint8_t b = 0;
    EXPECT_EQ(link.readUpTo(&b, 1, 10), 0);
    link.clearError();
    EXPECT_EQ(link.rxCount(), 1u);
    EXPECT_EQ(link.writeRaw(frame), 2);
}

TEST_F(LinkFixture, GeneralIoErrorMakesTheLinkNotReady) {
    EXPECT_TRUE(link.ready());
    wire->failWith(FtStatus::IoError);
    // An IoError seen by rxCount keeps the link open but not ready until the error is cleared.
    link.rxCount();
    EXPECT_EQ(link.error(), QStringLiteral("FT_GetStatus - General IO error..."));
    EXPECT_TRUE(link.isOpen());
    EXPECT_FALSE(link.ready());
    link.clearError();
    EXPECT_TRUE(link.ready());
}

TEST(LinkStatusText, Table) {
    const std::pair<FtStatus, const char*> cases[] = {
        {FtStatus::InvalidHandle, " - Invalid handle..."},
        {FtStatus::IoError, " - General IO error..."},
        {FtStatus::DeviceNotOpenedForErase, " Device not opened for erase..."},
        {FtStatus::DeviceNotOpenedForWrite, " Device not opened for write..."},
        {FtStatus::OtherError, " - Other error ..."},
    };
    // Each status maps to its fixed text; some texts start with a dash and some do not.
    for (auto [status, text] : cases)
        EXPECT_EQ(LinkStatusText(status), QString::fromUtf8(text));
}

} // namespace
} // namespace vesk

namespace vesk {
namespace {

TEST_F(LinkFixture, CountsComputedFromDeviceBytesCannotOverrunTheBuffer) {
    wire->deliverAt(0, {1, 2, 3});
    uint8_t buf[2] = {9, 9};
    // A negative count reads nothing and leaves the buffer as it was.
    EXPECT_EQ(link.readUpTo(buf, -5, 10), 0);
    EXPECT_EQ(buf[0], 9);
    int got = 0;
    // The span limits the read to its 2 bytes. They are already waiting, so the 10 passed in comes
    // back unchanged, and one of the three bytes stays queued.
    const int remaining = link.readTimed(std::span<uint8_t>(buf, 2), 10, got);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(remaining, 10);
    EXPECT_EQ(link.rxCount(), 1u);
}

} // namespace
} // namespace vesk
