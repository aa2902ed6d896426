#pragma once

#include "controllers/ArdelV1DoorCommand.h"
#include "controllers/ControllerCodeTable.h"

#include <cstddef>
#include <functional>

namespace vesk {

class Bus;
class DeviceContext;

// The code-table transfers of a controller in the unit list, through the configurator: the
// controller login, 32-bit memory reads (command 27) and writes (command 26) in 32-byte pieces,
// the page commit, and the end of configuration mode by short command 5.
class ControllerCodeTableOverBus final : public ControllerCodeTableBus {
public:
    // `unitIndex` is the controller's record in ctx.units; it must stay valid while this lives.
    ControllerCodeTableOverBus(DeviceContext& ctx, size_t unitIndex);

    // Switches the enciphering off in the record and writes the configuration to the unit (the
    // controller window's configuration write). Unset, the transfer cannot go past the question
    // and ends as if it had been answered No.
    std::function<bool(bool readConfigurationFirst)> switchOff;

    int getRights(int level) override;
    // Bit 2 of the record's Config1 ("Šifrovat").
    bool linkEnciphered() override;
    bool switchOffEnciphering(bool readConfigurationFirst) override;
    int readMemory(uint32_t address, std::span<uint8_t> out) override;
    int writeMemory(uint32_t address, std::span<const uint8_t> data) override;
    // Commits the page that holds the table (address 0).
    bool commitFlash() override;
    void endConfig() override;

private:
    int unitId() const;

    DeviceContext& ctx_;
    size_t index_;
};

// The exchanges of the version 1 enciphered door command with one unit on the bus.
class V1DoorCommandOverBus final : public V1DoorCommandBus {
public:
    V1DoorCommandOverBus(Bus& bus, int unit) : bus_(bus), unit_(unit) {}

    // Short command 3 (value 0); the unit's type-4 message within 150 ms with 3 in byte 6 and the
    // key in bytes 7..14.
    KeyReply requestFreshKey(LoginKey& key) override;
    // [4, unit, 255, 24, 0, 17, data...] framed with header byte 0.
    bool sendCommand(std::span<const uint8_t> data) override;
    // The unit's messages, 200 ms each, until one carries command 17: its byte 6.
    std::optional<uint8_t> awaitCommandStatus() override;

private:
    Bus& bus_;
    int unit_;
};

} // namespace vesk
