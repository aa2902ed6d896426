/*
 * Tests LinkWorker's queue. Posted jobs run one at a time, in posting order, on a single thread
 * that is not the GUI thread. Each job's finish callback then runs on the GUI thread, even when
 * the job threw. whenIdle work waits until every queued job is done, including jobs posted by
 * earlier idle work. waitUntilIdle drives all of this and must return true before the recorded
 * order is checked.
 */
#include "session/gui/LinkWorker.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

namespace vesk {
namespace {

TEST(LinkWorker, JobsRunInOrderOnOneThreadAndFinishOnTheGuiThread) {
    LinkWorker worker;
    std::mutex m;
    std::vector<int> ran;
    std::vector<QThread*> threads;
    std::vector<int> finished;
    for (int i = 0; i < 5; ++i)
        worker.post(
            [&, i] {
                // Jobs run off the GUI thread, so writes to the shared vectors go through the
                // mutex.
                std::lock_guard lock(m);
                ran.push_back(i);
                threads.push_back(QThread::currentThread());
                if (i == 2)
                    throw std::runtime_error("the unit went away");
            },
            [&, i] {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                finished.push_back(i);
            });
    // Jobs are still queued at this point, so the worker reports busy until waitUntilIdle drains
    // them.
    EXPECT_TRUE(worker.busy());
    ASSERT_TRUE(worker.waitUntilIdle());
    EXPECT_FALSE(worker.busy());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(finished, (std::vector<int>{0, 1, 2, 3, 4})); // a job that threw still finishes
    for (QThread* t : threads) {
        EXPECT_EQ(t, threads.front());
        EXPECT_NE(t, QCoreApplication::instance()->thread());
    }
}

TEST(LinkWorker, IdleWorkWaitsForEveryJobIncludingThoseItPosts) {
    LinkWorker worker;
    std::vector<QString> order;
    worker.post([] { QThread::msleep(5); }, [&] { order.push_back("job 1"); });
    worker.whenIdle([&] {
        order.push_back("idle A");
        worker.post([] {}, [&] { order.push_back("job 2"); });
    });
    worker.whenIdle([&] {
        order.push_back("idle B");
        // Asked from inside idle work: runs after it, not within it.
        worker.whenIdle([&] { order.push_back("idle C"); });
        order.push_back("idle B end");
    });
    // Neither post nor whenIdle runs anything before returning; the order fills only while
    // waitUntilIdle runs.
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(worker.waitUntilIdle());
    EXPECT_EQ(order, (std::vector<QString>{"job 1", "idle A", "job 2", "idle B", "idle B end", "idle C"}));

    // With nothing queued, whenIdle runs its work at once, before it returns.
    bool now = false;
    worker.whenIdle([&] { now = true; });
    EXPECT_TRUE(now);
}

} // namespace
} // namespace vesk
