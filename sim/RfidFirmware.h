#pragma once

#include "sim/EncipheredImage.h"
#include "sim/UnitFirmware.h"

namespace vesk::sim {

// The RFID reader (type 60). EEPROM 0..127: its bus ID, settings, byte order, open and close
// messages, openers, password (80..95) and name (96..111), which are what it logs in with and
// answers to the name request; FLASH 0..255: its code table, written with answer code 14.
// After a login at level 2 (a unit set up with Level=2) its EEPROM (four 32-byte blocks) and FLASH
// travel enciphered in 32-byte blocks (the login key, 96 steps); reads give the enciphered view,
// writes are deciphered once a block is whole, and the ID moves when block 0 is in (in clear as
// soon as byte 0 is written).
class RfidFirmware final : public UnitFirmware {
public:
    explicit RfidFirmware(UnitSetup setup);

    // The factory EEPROM of a fresh unit with that ID, password and name.
    static Bytes factoryEeprom(uint8_t id, const QByteArray& password, const QByteArray& name);

    QByteArray password() const override;
    void setPassword(QByteArray password) override;
    QByteArray name() const override;

protected:
    bool handleRequest(const MessageView& m, UnitPort& port) override;
    void configModeChanged(bool on) override;

private:
    bool enciphered() const;
    bool readEnciphered(const MessageView& m, UnitPort& port, const Bytes& image);
    bool writeEnciphered(const MessageView& m, UnitPort& port, Bytes& image, EncipheredWrites& writes);

    EncipheredWrites eepromWrites_;
    EncipheredWrites flashWrites_;
};

} // namespace vesk::sim
