#pragma once

#include <QObject>
#include <QThread>

#include <deque>
#include <functional>

namespace vesk {

// The link thread: device work runs here, one job at a time, in the order posted, so the
// windows never freeze while a unit answers slowly. Jobs talk to the user only through
// Interaction (GuiInteraction marshals boxes and progress to the GUI thread) and must not touch
// widgets. Create and use it on the GUI thread.
//
// Never block the GUI thread on a job: a job may be waiting for the answer to a box that the
// GUI thread has to show.
class LinkWorker : public QObject {
    Q_OBJECT

public:
    using Work = std::function<void()>;

    explicit LinkWorker(QObject* parent = nullptr);
    // Lets the running job finish (call it only when idle, see waitUntilIdle), then ends the thread.
    ~LinkWorker() override;

    // Runs `job` on the link thread after every job posted before it; `done` then runs on the GUI
    // thread. A job that throws is ended; its `done` still runs.
    void post(Work job, Work done = {});
    // A job is queued or running, or its `done` has not run yet.
    bool busy() const { return pending_ > 0; }
    // GUI-thread work given to whenIdle() is running (it may be showing a dialog).
    bool runningIdleWork() const { return runningIdleWork_; }
    // Runs `work` on the GUI thread now when idle, else once every job posted so far (and any job
    // that earlier idle work posts) has finished. For work on state that jobs use (the unit list):
    // it must not run under a job.
    void whenIdle(Work work);
    // Keeps the GUI thread's events going until idle; false when the time ran out. For tests and
    // for the end of the program, never from a job.
    bool waitUntilIdle(int timeoutMs = 60000);

    bool isLinkThread() const { return QThread::currentThread() == &thread_; }

signals:
    void busyChanged(bool busy);

private:
    void finished(const Work& done);
    void runIdleWork();

    QThread thread_;
    QObject* runner_; // lives on thread_
    int pending_ = 0;
    bool runningIdleWork_ = false;
    std::deque<Work> idleWork_;
};

} // namespace vesk
