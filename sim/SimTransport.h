#pragma once

#include "base/Clock.h"
#include "link/Transport.h"
#include "sim/SimEndpoint.h"

#include <memory>

namespace vesk::sim {

// The program's Transport onto a simulated device, in the same process. Waiting sleeps the
// given clock until the device's next event: instant under a virtual clock, real time otherwise.
class SimTransport final : public Transport {
public:
    SimTransport(std::shared_ptr<SimEndpoint> endpoint, Clock& clock);

    FtStatus configure(const LineSettings& settings) override;
    FtStatus write(std::span<const uint8_t> data, size_t& sent) override;
    FtStatus read(std::span<uint8_t> data, size_t& got) override;
    FtStatus queueStatus(size_t& rx, size_t& tx) override;
    FtStatus purge(bool rx, bool tx) override;
    bool waitReadable(int timeoutMs) override;
    FtStatus close() override;

    const LineSettings& settings() const { return settings_; }
    SimEndpoint& endpoint() { return *endpoint_; }

private:
    std::shared_ptr<SimEndpoint> endpoint_;
    Clock& clock_;
    LineSettings settings_;
    bool closed_ = false;
};

} // namespace vesk::sim
