/*
 * Turns a melody's notes into preview samples. lengthSamples gives each note's sample count,
 * halfPeriodSamples its half-period, and synthesizeMelody fills that count with alternating runs
 * of +kPreviewLevel and -kPreviewLevel, or with zeros for a pause.
 */
#include "controllers/MelodySynthesis.h"

namespace vesk {

namespace {
// The unit's timer clock and prescaler.
constexpr int kUnitClock = 3686400;
constexpr int kPrescaler = 64;
} // namespace

double noteFrequency(uint8_t note) {
    if (note == 0)
        return 0.0;
    // For note 1: 3686400 / (64 * 2) = 28800 Hz.
    return static_cast<double>(kUnitClock) / (kPrescaler * (note + 1));
}

int halfPeriodSamples(uint8_t note) {
    if (note == 0)
        return 0;
    // (n + 1) * 64 / 3686400 * 22050 * 0.5 == (n + 1) * 49 / 256 exactly; integer arithmetic
    // keeps the rounding exact too.
    const int numerator = (note + 1) * kPrescaler * kPreviewSampleRate;
    const int denominator = 2 * kUnitClock;
    // For note 9: (2 * 14112000 + 7372800) / 14745600 = 2, which is 1.91 rounded. For note 1 the
    // result is 0.
    return (2 * numerator + denominator) / (2 * denominator);
}

size_t lengthSamples(uint8_t length) {
    // 220.5 == 441 / 2
    return (static_cast<size_t>(length) * 441 + 1) / 2;
}

std::vector<int16_t> synthesizeMelody(std::span<const Note> notes) {
    // The total is summed first so that reserve allocates only once.
    size_t total = 0;
    for (const Note& n : notes)
        total += lengthSamples(n.length);
    std::vector<int16_t> samples;
    samples.reserve(total);
    for (const Note& n : notes) {
        const size_t count = lengthSamples(n.length);
        const int half = halfPeriodSamples(n.note);
        if (half == 0) {
            samples.insert(samples.end(), count, int16_t{0});
            continue;
        }
        for (size_t i = 0; i < count; ++i)
            samples.push_back((i / static_cast<size_t>(half)) % 2 == 0
                                  ? kPreviewLevel
                                  : static_cast<int16_t>(-kPreviewLevel));
    }
    return samples;
}

} // namespace vesk
