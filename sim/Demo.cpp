#include "sim/Demo.h"

#include "controllers/ArdelV1Protocol.h"
#include "sim/ArdelV1Controller.h"
#include "sim/ArdelV1UsbPort.h"
#include "sim/SimAdapterSource.h"
#include "sim/SimBluetooth.h"

#include <mutex>

namespace vesk::sim {

std::shared_ptr<Installation> demoInstallation() {
    static std::mutex mutex;
    static std::weak_ptr<Installation> shared;
    const std::lock_guard lock(mutex);
    auto installation = shared.lock();
    if (!installation) {
        installation = std::shared_ptr<Installation>(Installation::demo());
        shared = installation;
    }
    return installation;
}

std::unique_ptr<AdapterSource> makeDemoAdapterSource(Clock& clock) {
    auto source = std::make_unique<SimAdapterSource>(demoInstallation(), clock);
    source->addInstallationAdapters();
    // A v1 controller attached by its own USB port.
    auto ardel1 = std::make_shared<ArdelV1Controller>();
    source->add(QString::fromLatin1(kArdelV1Description), std::make_shared<ArdelV1UsbPort>(ardel1));
    source->addControllerUsbPorts();
    return source;
}

std::unique_ptr<BluetoothStack> makeDemoBluetooth(Clock& clock) {
    return std::make_unique<SimBluetooth>(demoInstallation(), clock);
}

} // namespace vesk::sim
