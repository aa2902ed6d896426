#include "session/gui/LinkWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtDebug>

#include <exception>

namespace vesk {

LinkWorker::LinkWorker(QObject* parent) : QObject(parent), runner_(new QObject) {
    thread_.setObjectName(QStringLiteral("link"));
    runner_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, runner_, &QObject::deleteLater);
    thread_.start();
}

LinkWorker::~LinkWorker() {
    thread_.quit();
    thread_.wait();
}

void LinkWorker::post(Work job, Work done) {
    if (pending_++ == 0)
        emit busyChanged(true);
    QMetaObject::invokeMethod(
        runner_,
        [this, job = std::move(job), done = std::move(done)]() mutable {
            try {
                job();
            } catch (const std::exception& e) {
                qWarning("Link job ended by an exception: %s", e.what());
            } catch (...) {
                qWarning("Link job ended by an exception");
            }
            // Dropped by Qt when the worker is gone by then (the program is closing).
            QMetaObject::invokeMethod(
                this, [this, done = std::move(done)] { finished(done); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void LinkWorker::finished(const Work& done) {
    if (done)
        done();
    if (--pending_ == 0) {
        emit busyChanged(false);
        runIdleWork();
    }
}

void LinkWorker::whenIdle(Work work) {
    idleWork_.push_back(std::move(work));
    runIdleWork();
}

void LinkWorker::runIdleWork() {
    // Work that shows a dialog keeps events going; a job that ends meanwhile must not start the
    // next piece inside it.
    if (runningIdleWork_)
        return;
    runningIdleWork_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{runningIdleWork_};
    // Idle work may post a job; what is left then waits for that job too.
    while (pending_ == 0 && !idleWork_.empty()) {
        Work work = std::move(idleWork_.front());
        idleWork_.pop_front();
        work();
    }
}

bool LinkWorker::waitUntilIdle(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (pending_ > 0 || !idleWork_.empty()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (pending_ > 0)
            QThread::msleep(1);
    }
    return true;
}

} // namespace vesk
