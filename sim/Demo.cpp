#include "sim/Demo.h"

#include "controllers/ArdelV1Protocol.h"
#include "sim/ArdelV1Controller.h"
#include "sim/ArdelV1UsbPort.h"
#include "sim/SimAdapterSource.h"

namespace vesk::sim {

std::unique_ptr<AdapterSource> makeDemoAdapterSource(Clock& clock) {
    auto source =
        std::make_unique<SimAdapterSource>(std::shared_ptr<Installation>(Installation::demo()), clock);
    source->addInstallationAdapters();
    // A v1 controller attached by its own USB port.
    auto ardel1 = std::make_shared<ArdelV1Controller>();
    auto ardel1Port = std::make_shared<ArdelV1UsbPort>(ardel1);
    // An update shows in the version the controller answers afterwards.
    ardel1Port->bootloader().spec.firmwareAfterUpdate = QDate(2025, 5, 20);
    source->add(QString::fromLatin1(kArdelV1Description), ardel1Port);
    return source;
}

} // namespace vesk::sim
