#pragma once

#include "sim/Installation.h"
#include "sim/SimEndpoint.h"

#include <memory>

namespace vesk::sim {

// The USB RFID reader: at 9600 Bd it answers the configurator frames reset [0, 2], version
// [4, 2] and card [23, 2]; a card held to it is also sent at once as 12 text characters,
// 10 upper-case hex digits of the 5 identifier bytes and 2 of their XOR. Other frames are
// dropped without a reply.
class UsbRfidReader final : public SimEndpoint {
public:
    explicit UsbRfidReader(std::shared_ptr<Installation> installation);

    // A card is held to the reader now: identifier bytes (5 for a 125 kHz card).
    void presentCard(Bytes id);
    void opened(int64_t nowMs) override;

    static Bytes cardText(const Bytes& id);

protected:
    void onHostBytes(std::span<const uint8_t> bytes, int64_t nowMs) override;

private:
    std::shared_ptr<Installation> installation_;
    Bytes input_;
    uint64_t inputTimer_ = 0;
    uint64_t presentTimer_ = 0;
    bool haveCard_ = false;
};

} // namespace vesk::sim
