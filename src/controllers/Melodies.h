#pragma once

#include <cstdint>
#include <vector>

namespace vesk {

// One step of a unit's melody: a note byte (0 = pause, n > 0 a square wave of
// 3686400 / (64 * (n + 1)) Hz, the unit's timer clock divided down) and a length in 10 ms units.
struct Note {
    uint8_t note;
    uint8_t length;
};

struct Melody {
    bool repeat; // loops until stopped
    std::vector<Note> notes;
};

// The melody a unit plays for a sound number, as the PC previews it; nullptr for numbers without
// one (0 "Není", and everything past the last sound).
const Melody* melodyForSound(int number);

} // namespace vesk
