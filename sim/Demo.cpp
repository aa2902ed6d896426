#include "sim/Demo.h"

#include "controllers/ArdelV1Protocol.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/ArdelV1UsbPort.h"
#include "sim/SimAdapterSource.h"

namespace vesk::sim {

std::unique_ptr<AdapterSource> makeDemoAdapterSource(Clock& clock) {
    std::shared_ptr<Installation> installation(Installation::demo());
    auto source = std::make_unique<SimAdapterSource>(installation, clock);
    source->addInstallationAdapters();
    // The bus's v1 controller is also attached by its own USB port: one device, two ways in.
    std::shared_ptr<ArdelV1Controller> ardel1;
    for (const auto& unit : installation->units())
        if (const auto* v1 = dynamic_cast<const ArdelV1BusFirmware*>(unit.get()); v1 && !ardel1)
            ardel1 = v1->controller();
    if (!ardel1)
        ardel1 = std::make_shared<ArdelV1Controller>();
    auto ardel1Port = std::make_shared<ArdelV1UsbPort>(ardel1);
    // An update shows in the version the controller answers afterwards.
    ardel1Port->bootloader().spec.firmwareAfterUpdate = QDate(2025, 5, 20);
    source->add(QString::fromLatin1(kArdelV1Description), ardel1Port);
    return source;
}

} // namespace vesk::sim
