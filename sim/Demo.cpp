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
    source->add(QString::fromLatin1(kArdelV1Description), std::make_shared<ArdelV1UsbPort>(ardel1));
    return source;
}

} // namespace vesk::sim
