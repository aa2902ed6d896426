#include "sim/Rt37Firmware.h"

namespace vesk::sim {

bool Rt37Firmware::handleRequest(const MessageView& m, UnitPort& port) {
    switch (m.code()) {
    case 1:  // enter configuration mode
    case 2:  // leave it
    case 3:  // EEPROM write
    case 4:  // EEPROM read
    case 9:  // type query
    case 11: // restart
    case 20: // version
    case 24: // ID change (with the programming jumper)
    case 28: // name
        return UnitFirmware::handleRequest(m, port);
    default:
        return false;
    }
}

} // namespace vesk::sim
