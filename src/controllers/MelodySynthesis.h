#pragma once

#include "controllers/Melodies.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The PC preview of a unit's melody: the square waves its buzzer makes, sampled at 22050 Hz.
namespace vesk {

inline constexpr int kPreviewSampleRate = 22050;
// Square waves are harsh at full scale; a quarter keeps the preview comfortable.
inline constexpr int16_t kPreviewLevel = 8192;

// The tone the unit makes for a note byte, in Hz; 0 for a pause.
double noteFrequency(uint8_t note);
// Half a period in samples, rounded to the nearest integer (halves up). 0 for a pause, and for
// note 1, whose 28.8 kHz tone is beyond the preview's rate (and beyond hearing): it plays as
// silence rather than a wave with no period.
int halfPeriodSamples(uint8_t note);
// A length of n 10 ms units lasts n * 220.5 samples, rounded half up.
size_t lengthSamples(uint8_t length);

// Mono 16-bit samples of the notes in order. Each tone starts on its high half-period; a pause is
// silence of the same duration.
std::vector<int16_t> synthesizeMelody(std::span<const Note> notes);

} // namespace vesk
