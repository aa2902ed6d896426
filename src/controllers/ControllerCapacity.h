#pragma once

#include <cstdint>

namespace vesk {

// Largest card and access-record tables a controller can hold. Counts that come from outside
// (files) are cut to these so that a damaged count cannot make the program build millions of
// entries.
//
// Cards: the card capacity travels as a 16-bit number of slots (the version 1 USB version reply);
// no controller has a larger table, version 2 included.
inline constexpr int32_t kMaxControllerCards = 65535;
// Access records: version 1 keeps 64 KiB of 32-byte records; version 2 at most 512 KiB (memory
// type 3).
inline constexpr int32_t kMaxRecordsArdelV1 = 65536 / 32;
inline constexpr int32_t kMaxRecordsArdel2015 = 524288 / 32;

// Access-record slots of a version 2 controller by its memory type (MemSize).
inline constexpr int32_t ardel2015RecordSlots(int32_t memSize) {
    switch (memSize) {
    case 1:
        return 131072 / 32;
    case 2:
        return 262144 / 32;
    case 3:
        return 524288 / 32;
    default:
        return 65536 / 32;
    }
}

// Bounds for a unit of the given type; types that are not controllers get the largest bound, so a
// hand-made file loses nothing that some controller could hold.
int32_t maxCardsForType(int unitType);
int32_t maxRecordsForType(int unitType);

} // namespace vesk
