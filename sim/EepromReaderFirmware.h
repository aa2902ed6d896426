#pragma once

#include "sim/EncipheredImage.h"
#include "sim/UnitFirmware.h"

#include <QByteArray>

#include <cstddef>

namespace vesk::sim {

// A reader-type unit that keeps its password and name as 16-byte texts in its EEPROM (what it logs
// in with and answers to the name request) and its code table in FLASH. After a login at level 2
// its EEPROM and FLASH travel enciphered in 32-byte blocks (the login key, 96 steps): reads give
// the enciphered view, writes are deciphered once a block is whole; the ID moves when block 0 is.
class EepromReaderFirmware : public UnitFirmware {
public:
    static constexpr size_t kTextSlot = 16;

    EepromReaderFirmware(UnitSetup setup, size_t passwordAt, size_t nameAt);

    QByteArray password() const override;
    void setPassword(QByteArray password) override;
    QByteArray name() const override;

    // A text slot of an EEPROM image: bytes up to the first zero; the text zero-padded and cut.
    static QByteArray textAt(const Bytes& eeprom, size_t at);
    static void putText(Bytes& eeprom, size_t at, const QByteArray& text);

protected:
    bool handleRequest(const MessageView& m, UnitPort& port) override;
    void configModeChanged(bool on) override;
    bool enciphered() const;

private:
    bool readEnciphered(const MessageView& m, UnitPort& port, const Bytes& image);
    bool writeEnciphered(const MessageView& m, UnitPort& port, Bytes& image, EncipheredWrites& writes,
                         uint8_t answerCode);

    size_t passwordAt_;
    size_t nameAt_;
    EncipheredWrites eepromWrites_;
    EncipheredWrites flashWrites_;
};

} // namespace vesk::sim
