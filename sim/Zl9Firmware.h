#pragma once

#include "sim/EepromReaderFirmware.h"

namespace vesk::sim {

// The ZL9 alarm and relay unit (type 61). EEPROM 0..167: its bus ID, settings, keypad code,
// messages, password (120..135), name (136..151) and alarm text (152..167); FLASH 0..255: its
// code table. It logs in like the other readers and moves its memory enciphered after a login at
// level 2 (EepromReaderFirmware); the inputs and relays are not simulated.
class Zl9Firmware final : public EepromReaderFirmware {
public:
    explicit Zl9Firmware(UnitSetup setup);

    // The EEPROM a unit leaves the factory with: the settings' defaults, no keypad code, the given
    // ID, password and name.
    static Bytes factoryEeprom(uint8_t id, const QByteArray& password, const QByteArray& name);
};

} // namespace vesk::sim
