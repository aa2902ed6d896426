#include "sim/Demo.h"

#include "sim/SimAdapterSource.h"

namespace vesk::sim {

std::unique_ptr<AdapterSource> makeDemoAdapterSource(Clock& clock) {
    auto source =
        std::make_unique<SimAdapterSource>(std::shared_ptr<Installation>(Installation::demo()), clock);
    source->addInstallationAdapters();
    return source;
}

} // namespace vesk::sim
