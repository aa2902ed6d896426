/*
 * Checks the fault injection of the simulated installation. Each test injects a fault setup
 * string, then measures whether and when a unit's type 7 answer reaches the PC through the
 * harness. It also checks that other units and later requests are not struck. Faults are added
 * with inject and removed by clear or, for some kinds, by a setup with on=0.
 */
#include "sim/SimHarness.h"

#include "link/UnitTypes.h"

namespace vesk::test {
namespace {

using sim::Installation;

// A unit at ID 5 and one at ID 6, both RT37 (no password).
struct FaultFixture : ::testing::Test {
    SimHarness h;
    void SetUp() override {
        h.installation->addFactoryUnit(5, UnitRT37);
        h.installation->addFactoryUnit(6, UnitRT37);
    }
    void inject(const QString& setup) {
        QString error;
        ASSERT_TRUE(h.installation->inject(setup, &error)) << qPrintable(error);
    }
    // Time from the request until its answer reaches the PC, or -1.
    int answerTime(uint8_t unit, int ms = 300) {
        // Measured on the virtual clock.
        const int64_t start = h.clock.nowMs();
        h.write(busFrame(7, typeQuery(unit)));
        return h.awaitMessage(7, ms) ? static_cast<int>(h.clock.nowMs() - start) : -1;
    }
};

TEST_F(FaultFixture, DroppedAnswersOfOneUnitForACount) {
    inject("drop-answer:unit=5,count=2");
    EXPECT_EQ(answerTime(5), -1);
    EXPECT_GE(answerTime(6), 0); // other units are not struck
    // The answer to unit 6 did not use up the count, so this second drop still strikes unit 5.
    // Only the third query to unit 5 is answered.
    EXPECT_EQ(answerTime(5), -1);
    EXPECT_GE(answerTime(5), 0);
    EXPECT_EQ(h.installation->faults.fired(sim::FaultKind::DropAnswer), 2);
}

TEST_F(FaultFixture, CorruptedCheckByteIsDroppedOrPassedOn) {
    inject("corrupt-check:unit=5");
    // Without passBadCheckBytes, the configurator drops the bad answer and counts it.
    EXPECT_EQ(answerTime(5), -1);
    EXPECT_EQ(h.configurator->stats().badCheckBytes, 1);

    // With this flag set, the corrupted answer reaches the PC instead of being dropped.
    h.installation->behaviour.passBadCheckBytes = true;
    inject("corrupt-check:unit=5");
    h.write(busFrame(7, typeQuery(5)));
    const auto m = h.awaitMessage(7);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->back(), 78); // the good check byte of this answer is 77
}

TEST_F(FaultFixture, BusyMessageBeforeTheAnswer) {
    inject("busy:unit=5,ms=150,after=180");
    h.write(busFrame(7, typeQuery(5)));
    const int64_t start = h.clock.nowMs();
    // The busy message arrives as type 0, only after the 180 ms given as after, and it carries the
    // 150 ms.
    const auto busy = h.awaitMessage(0, 300);
    ASSERT_TRUE(busy);
    EXPECT_EQ(*busy, withCheck({10, 255, 5, 7, 0, 150}));
    EXPECT_GE(h.clock.nowMs() - start, 180);
    const auto answer = h.awaitMessage(7, 150);
    ASSERT_TRUE(answer);
    // Later than the usual 200 ms wait, within the 150 ms announced.
    EXPECT_GT(h.clock.nowMs() - start, 200);
}

TEST_F(FaultFixture, LateAnswer) {
    const int usual = answerTime(5);
    inject("late-answer:unit=5,ms=250");
    EXPECT_EQ(answerTime(5, 200), -1);
    h.readFor(200); // let the late one arrive and drain it
    h.awaitMessage(7, 50);
    // Once the late answer has been drained, the answer time is back to the value measured before
    // the fault.
    EXPECT_EQ(answerTime(5), usual);
}

TEST_F(FaultFixture, FaultsForEveryAnswer) {
    // With no unit given, the fault strikes every unit, here both 5 and 6, until clear is called.
    inject("drop-answer:count=all");
    EXPECT_EQ(answerTime(5), -1);
    EXPECT_EQ(answerTime(6), -1);
    h.installation->faults.clear();
    EXPECT_GE(answerTime(6), 0);
}

TEST_F(FaultFixture, SilentUnit) {
    inject("silent:unit=6");
    EXPECT_EQ(answerTime(6), -1);
    EXPECT_GE(answerTime(5), 0);
    // The same kind with on=0 lifts the fault again.
    inject("silent:unit=6,on=0");
    EXPECT_GE(answerTime(6), 0);
}

TEST_F(FaultFixture, ShortOnLineD) {
    inject("short-line-d");
    // Every bus message and every scan is answered with 17 and no bytes.
    EXPECT_EQ(h.exchange(busFrame(7, typeQuery(5))), (Bytes{17, 0}));
    EXPECT_EQ(h.exchange({25, 4, 1, 255}), (Bytes{17, 0}));
    // Commands to the adapter itself are still answered while the short is on.
    EXPECT_EQ(h.exchange({2, 2}), Bytes{6});
    EXPECT_EQ(h.exchange({22, 2}), (Bytes{16, 43, 0, 0}));
    inject("short-line-d:on=0");
    EXPECT_GE(answerTime(5), 0);
}

TEST_F(FaultFixture, AdapterPulledFailsEveryTransportCall) {
    // Marks the simulated adapter as unplugged, so every Transport call through the link fails.
    h.configurator->pulled = true;
    size_t n = 0;
    uint8_t buf[4];
    const Bytes frame{4, 2};
    EXPECT_EQ(h.link->write(frame, n), FtStatus::IoError);
    EXPECT_EQ(h.link->read(buf, n), FtStatus::IoError);
    size_t rx = 0, tx = 0;
    EXPECT_EQ(h.link->queueStatus(rx, tx), FtStatus::IoError);
    EXPECT_FALSE(h.link->waitReadable(10));
}

TEST(FaultSetup, RejectsWhatItDoesNotKnow) {
    Installation inst;
    inst.addFactoryUnit(5, UnitRT37);
    // Each string is wrong in a different way: an unknown kind, an unknown option, a non-numeric
    // value, or a unit that cannot be struck.
    const char* bad[] = {"melt-down", "drop-answer:unit=300", "busy:ms=abc", "silent:unit=9",
                         "late-answer:speed=3"};
    for (const char* setup : bad) {
        QString error;
        EXPECT_FALSE(inst.inject(QString::fromLatin1(setup), &error)) << setup;
        EXPECT_FALSE(error.isEmpty()) << setup;
    }
    // A rejected setup leaves no fault behind.
    EXPECT_TRUE(inst.faults.empty());
}

} // namespace
} // namespace vesk::test
