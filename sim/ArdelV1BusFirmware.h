#pragma once

#include "sim/ArdelV1Controller.h"
#include "sim/UnitFirmware.h"

#include <memory>

namespace vesk::sim {

// A version 1 controller (type 39) on the bus. Its state is an ArdelV1Controller that its own USB
// port (ArdelV1UsbPort) may share: the configuration block is EEPROM 0..47 (byte 0 the bus ID, the
// password and the name in it), the FLASH with the code table at 0 and the cards from 256 is the
// 32-bit memory of commands 26/27, the access records those of command 23. Logins and super mode
// are per link: logging in over the bus opens nothing on the USB port, and the other way round.
//
// Configuration flags (Config1, EEPROM byte 6) steer the bus side: bit 2 ("Šifrovat") makes the
// controller ask to be verified (bit 7 of its level answers) and encipher its traffic with the
// login key: the configuration block in 16-byte pieces (48 steps), cards and records per 32-byte
// record (bytes 0..15 in 48 steps, bytes 16..31 XORed with them). Bits 4-5 with bit 6 give the
// level held without a login (0, 1, 3 or 5).
class ArdelV1BusFirmware final : public UnitFirmware {
public:
    // The controller is built from the setup's images (EEPROM 0..47, memory, records).
    explicit ArdelV1BusFirmware(UnitSetup setup);

    const std::shared_ptr<ArdelV1Controller>& controller() const { return controller_; }

    int id() const override { return controller_->config[0]; }
    QByteArray name() const override { return controller_->name(); }
    QByteArray password() const override { return controller_->password(); }
    void setPassword(QByteArray password) override { controller_->setPassword(password); }
    CodeTable codeTable() const override { return controller_->codeTable(); }

protected:
    bool handleRequest(const MessageView& m, UnitPort& port) override;
    bool handleShortCommand(uint8_t command, uint8_t value, const MessageView& m, UnitPort& port) override;
    bool handleLoginMessage(const MessageView& m, UnitPort& port) override;
    std::optional<uint32_t> cardCount() const override;
    uint8_t openLevel() const override;
    bool coded() const override;
    void setId(int id) override;

private:
    bool readEeprom(const MessageView& m, UnitPort& port);
    bool writeEeprom(const MessageView& m, UnitPort& port);
    bool readCoded(const MessageView& m, UnitPort& port);
    bool writeCoded(const MessageView& m, UnitPort& port);
    void doorCommand(const MessageView& m, UnitPort& port);
    void lastMedium(const MessageView& m, UnitPort& port);

    std::shared_ptr<ArdelV1Controller> controller_;
};

} // namespace vesk::sim
