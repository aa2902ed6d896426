#pragma once

#include "sim/BusMessage.h"

#include <cstdint>

namespace vesk::sim {

// A record memory as a controller that has run for months leaves it: `count` 32-byte records of
// every event kind the firmware logs (cards of each class and type, exit button, remote and
// Bluetooth openings, start-ups, firmware changes, data, texts, failures, and a few codes a newer
// firmware writes), one every few minutes. The controller writes its log as a ring: the oldest
// record sits at slot `firstSlot` and later ones wrap past the end to slot 0. Slots not written
// stay erased (255). Version 1 records (format 1) carry no reader, no seconds and names from byte
// 16; version 2 records (format 2) those of its own layout. The same `start` gives the same log.
void FillAccessLog(Bytes& records, int format, int count, int firstSlot, uint32_t start);

} // namespace vesk::sim
