#pragma once

#include "sim/UnitFirmware.h"

namespace vesk::sim {

// The RT37 reader (type 47): nine EEPROM bytes and nothing else. Byte 0 is its bus ID (a write of
// it moves the reader to the new ID after the confirmation), bytes 1..8 its settings. No password,
// no cipher, no FLASH or memory: it answers the type query, version, name, configuration mode,
// EEPROM reads and writes, restart and the ID change, and keeps silent at everything else.
class Rt37Firmware final : public UnitFirmware {
public:
    using UnitFirmware::UnitFirmware;

protected:
    bool handleRequest(const MessageView& m, UnitPort& port) override;
};

} // namespace vesk::sim
