#include "sim/Zl9Firmware.h"

#include <algorithm>

namespace vesk::sim {

namespace {
constexpr size_t kEepromSize = 168;
constexpr size_t kCode = 80;
constexpr size_t kPassword = 120;
constexpr size_t kName = 136;
constexpr size_t kAlarmText = 152;
} // namespace

Zl9Firmware::Zl9Firmware(UnitSetup setup) : EepromReaderFirmware(std::move(setup), kPassword, kName) {}

Bytes Zl9Firmware::factoryEeprom(uint8_t id, const QByteArray& password, const QByteArray& name) {
    Bytes e(kEepromSize, 0);
    e[0] = id;
    e[1] = 1;   // notify unit 1
    e[2] = 30;  // relay A 3 s
    e[4] = 30;  // relay B 3 s
    e[6] = 50;  // 50 ms contact bounce
    e[19] = 10; // repeat interval
    e[24] = 10; // at most 10 alarms
    e[26] = 30; // alarm armed after 30 s
    e[52] = 30; // the siren forgotten after 30 min
    std::fill_n(e.begin() + kCode, 6, uint8_t{0xFF});
    putText(e, kPassword, password);
    putText(e, kName, name);
    putText(e, kAlarmText, QByteArrayLiteral("Alarm ZL9!"));
    return e;
}

} // namespace vesk::sim
