#include "sim/Demo.h"

namespace vesk::sim {

namespace {
class EmptySource final : public AdapterSource {
public:
    std::vector<AdapterInfo> list() override { return {}; }
    std::unique_ptr<Transport> open(const AdapterInfo&, FtStatus& status) override {
        status = FtStatus::DeviceNotFound;
        return nullptr;
    }
};
} // namespace

std::unique_ptr<AdapterSource> makeDemoAdapterSource(Clock&) { return std::make_unique<EmptySource>(); }

} // namespace vesk::sim
