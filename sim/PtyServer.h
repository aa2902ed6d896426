#pragma once

#include "base/Clock.h"
#include "sim/SimEndpoint.h"

#include <QString>

#include <memory>

namespace vesk::sim {

// Serves one simulated device on a pseudo-terminal, so that any program that opens a serial
// port can talk to it. Runs in the caller's thread (run() blocks until stop() or the adapter is
// pulled); it sleeps in poll() until input comes or the device's next event is due.
class PtyServer {
public:
    PtyServer(std::shared_ptr<SimEndpoint> device, Clock& clock = SystemClock::instance());
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Creates the pty in raw mode; false with the reason in error.
    bool open(QString* error = nullptr);
    // The slave side's path, e.g. "/dev/pts/7".
    QString slavePath() const { return slavePath_; }

    // Serves until stop() is called or the device is pulled (then the pty is hung up). False on
    // an unexpected system error.
    bool run(QString* error = nullptr);
    // Ends run(); safe from another thread and from a signal handler.
    void stop();

    SimEndpoint& device() { return *device_; }

private:
    bool pump(QString* error);
    void hangUp();

    std::shared_ptr<SimEndpoint> device_;
    Clock& clock_;
    int master_ = -1;
    int keepSlave_ = -1; // held open so the master never sees a hang-up between clients
    int wake_[2] = {-1, -1};
    QString slavePath_;
    std::vector<uint8_t> pendingOut_;
};

} // namespace vesk::sim
