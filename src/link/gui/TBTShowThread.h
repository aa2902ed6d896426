#pragma once

#include "link/Bluetooth.h"

#include <QString>
#include <QThread>

#include <vector>

namespace vesk {

// The thread that runs the Bluetooth inquiry while the search window animates. Its results are
// read only after it has finished.
class TBTShowThread : public QThread {
    Q_OBJECT

public:
    explicit TBTShowThread(BluetoothStack& stack, QObject* parent = nullptr);

    const std::vector<BtDevice>& devices() const { return devices_; }
    const QString& error() const { return error_; }

protected:
    void run() override;

private:
    BluetoothStack& stack_;
    std::vector<BtDevice> devices_;
    QString error_;
};

} // namespace vesk
