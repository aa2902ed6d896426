/*
 * Runs a Bluetooth inquiry on a worker thread while a search window animates on the GUI thread,
 * and wraps that into an InquiryRunner that can be called from any thread.
 */
#include "link/gui/BluetoothInquiryWindow.h"

#include "link/gui/TBTShowThread.h"
#include "link/gui/TBTWaitForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace vesk {

std::vector<BtDevice> runBluetoothInquiry(QWidget* anchor, BluetoothStack& stack, QString& error) {
    TBTWaitForm form(anchor ? anchor->window() : nullptr);
    form.placeOver(anchor);
    form.show();
    // Lets the form paint once before the event loop starts, so it is visible even during the
    // thread's start-up.
    QApplication::processEvents();

    TBTShowThread thread(stack);
    QEventLoop loop;
    QTimer animation;
    animation.setInterval(TBTWaitForm::kFrameIntervalMs);
    QObject::connect(&animation, &QTimer::timeout, &form, &TBTWaitForm::nextFrame);
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    animation.start();
    thread.start();
    // A thread that finished before the loop runs has its signal queued for the loop.
    loop.exec();
    // finished can arrive before run() has fully returned; waiting here ensures the thread is done
    // before its error and devices are read.
    thread.wait();
    animation.stop();
    form.hide();
    error = thread.error();
    return thread.devices();
}

BluetoothLink::InquiryRunner makeWindowInquiryRunner(QWidget* anchor) {
    // QPointer becomes null if the anchor widget is destroyed before the search runs, so the
    // runner then centres over nothing instead of a dangling widget.
    QPointer<QWidget> where(anchor);
    return makeWindowInquiryRunner([where] { return where.data(); });
}

BluetoothLink::InquiryRunner makeWindowInquiryRunner(std::function<QWidget*()> anchor) {
    return [anchor](BluetoothStack& stack, QString& error) {
        std::vector<BtDevice> devices;
        auto work = [&] { devices = runBluetoothInquiry(anchor ? anchor() : nullptr, stack, error); };
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object, or already on its thread, the work runs directly.
        // Otherwise a blocking queued call runs it on the GUI thread and holds this thread until
        // it returns, which keeps the captured references to devices and error valid.
        if (!app || QThread::currentThread() == app->thread())
            work();
        else
            QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
        return devices;
    };
}

} // namespace vesk
