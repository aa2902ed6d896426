/*
 * Builds the demo's simulated devices around one shared installation. demoInstallation keeps only
 * a weak reference under a mutex, so every caller gets the same installation while any holder
 * keeps it alive, and a fresh one once all holders have let go. makeDemoAdapterSource adds the
 * installation's adapters, then a v1 controller USB port, then the controllers' USB ports, and
 * sets what the bootloaders report after an update. makeDemoBluetooth wraps the same installation.
 */
#include "sim/Demo.h"

#include "link/ArdelV1Protocol.h"
#include "sim/Ardel2015UsbPort.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/ArdelV1UsbPort.h"
#include "sim/SimAdapterSource.h"
#include "sim/SimBluetooth.h"

#include <mutex>

namespace vesk::sim {

std::shared_ptr<Installation> demoInstallation() {
    static std::mutex mutex;
    // A weak reference, so the installation lives only as long as its users do.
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
    const std::shared_ptr<Installation> installation = demoInstallation();
    auto source = std::make_unique<SimAdapterSource>(installation, clock);
    source->addInstallationAdapters();
    // The bus's v1 controller is also attached by its own USB port: one device, two ways in.
    std::shared_ptr<ArdelV1Controller> ardel1;
    // The first v1 bus firmware supplies the controller and later ones are skipped by the !ardel1
    // test, so the USB port and the bus share that one controller.
    for (const auto& unit : installation->units())
        if (const auto* v1 = dynamic_cast<const ArdelV1BusFirmware*>(unit.get()); v1 && !ardel1)
            ardel1 = v1->controller();
    // With no v1 unit on the bus, the port gets a controller of its own.
    if (!ardel1)
        ardel1 = std::make_shared<ArdelV1Controller>();
    auto ardel1Port = std::make_shared<ArdelV1UsbPort>(ardel1);
    // An update shows in the version the controller answers afterwards.
    ardel1Port->bootloader().setup.firmwareAfterUpdate = QDate(2025, 5, 20);
    source->add(QString::fromLatin1(kArdelV1Description), ardel1Port);
    source->addControllerUsbPorts();
    // Ports added by addControllerUsbPorts are looked up by description, and only Ardel 2015 ports
    // get the update setting.
    for (const AdapterInfo& a : source->list())
        if (auto port = std::dynamic_pointer_cast<Ardel2015UsbPort>(source->device(a.description)))
            port->bootloader().setup.firmwareAfterUpdate = QDate(2025, 5, 20);
    return source;
}

std::unique_ptr<BluetoothStack> makeDemoBluetooth(Clock& clock) {
    return std::make_unique<SimBluetooth>(demoInstallation(), clock);
}

} // namespace vesk::sim
