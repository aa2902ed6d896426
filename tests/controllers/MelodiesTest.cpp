/*
 * Checks the sound catalogue and how its melodies are played. soundNames and soundNumberFromText
 * map between chooser texts and sound numbers, and melodyForSound gives each numbered sound a
 * fixed list of notes. The synthesis functions then turn those notes into 16-bit preview samples.
 * halfPeriodSamples sets the pitch as a square-wave half-period at 22050 samples per second, and
 * lengthSamples gives 220.5 samples per length unit. synthesizeMelody joins the notes in order,
 * restarts the wave high at each tone and writes zeros for silent notes, so the tests can pin
 * exact sample indices.
 */
#include "controllers/Melodies.h"
#include "controllers/MelodySynthesis.h"
#include "controllers/SoundNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vesk {
namespace {

// Returns the melody's notes by value. The result of melodyForSound is used directly, so this is
// called only with sounds that have a melody.
std::vector<Note> notesOf(int sound) {
    return melodyForSound(sound)->notes;
}

TEST(Sounds, NamesByNumber) {
    const QStringList names = soundNames();
    // The list is indexed by sound number, so its size is the count of numbered sounds and index 0
    // is the entry that has no melody.
    ASSERT_EQ(names.size(), kSoundNameCount);
    EXPECT_EQ(names.front(), QStringLiteral("Není"));
    EXPECT_EQ(names[7], QStringLiteral("Zámek"));
    EXPECT_EQ(names[19], QStringLiteral("Smazání/Odstranění"));
    EXPECT_EQ(names.back(), QStringLiteral("Havárie"));
}

TEST(Sounds, NumberFromChooserText) {
    // Names and plain decimal numbers are both accepted, and blanks around a number are trimmed.
    // Numbers past the last name, such as 200, still pass, while unknown words, empty text and
    // hexadecimal give no value.
    const struct {
        QString text;
        std::optional<int> number;
    } cases[] = {
        {QStringLiteral("Není"), 0},
        {QStringLiteral("Havárie"), 24},
        {QStringLiteral("12"), 12},
        {QStringLiteral(" 30 "), 30},
        {QStringLiteral("200"), 200},
        {QStringLiteral("Sirena"), {}},
        {QString(), {}},
        {QStringLiteral("0x10"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(soundNumberFromText(c.text), c.number) << c.text.toStdString();
}

// Each row pins one melody exactly: whether it loops and its (note, length) pairs in order. A note
// of 0 is a pause, as in the 20-unit gap after sound 1's tone.
TEST(Melodies, GivenRows) {
    const struct {
        int sound;
        bool repeat;
        std::vector<std::pair<int, int>> pairs;
    } rows[] = {
        {1, true, {{40, 20}, {0, 20}}},
        {2, true, {{131, 100}, {0, 200}}},
        {3, false, {{144, 10}, {176, 10}, {208, 10}, {240, 10}}},
        {4, false, {{80, 10}, {64, 10}, {48, 10}, {32, 10}}},
        {5, false, {{16, 10}}},
        {7, true, {{255, 200}}},
        {21, false, {{15, 30}}},
        {22, false, {{250, 30}}},
        {23, false, {{14, 100}}},
        {24, true, {{30, 50}, {50, 50}}},
    };
    for (const auto& row : rows) {
        const Melody* melody = melodyForSound(row.sound);
        ASSERT_NE(melody, nullptr) << row.sound;
        EXPECT_EQ(melody->repeat, row.repeat) << row.sound;
        ASSERT_EQ(melody->notes.size(), row.pairs.size()) << row.sound;
        for (size_t i = 0; i < row.pairs.size(); ++i) {
            EXPECT_EQ(melody->notes[i].note, row.pairs[i].first) << row.sound << " #" << i;
            EXPECT_EQ(melody->notes[i].length, row.pairs[i].second) << row.sound << " #" << i;
        }
    }
}

// Sounds 12 and 13 are sweeps of 40 two-unit notes that move by 2 per step. Sound 12 falls from 88
// to 88 - 2 * 39 = 10 and sound 13 rises from 12 to 90, and the last note is checked again.
TEST(Melodies, AlarmSweeps) {
    const struct {
        int sound;
        int first;
        int step;
    } sweeps[] = {{12, 88, -2}, {13, 12, 2}};
    for (const auto& s : sweeps) {
        const auto notes = notesOf(s.sound);
        ASSERT_EQ(notes.size(), 40u);
        EXPECT_FALSE(melodyForSound(s.sound)->repeat);
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i].note, s.first + s.step * static_cast<int>(i)) << s.sound << " #" << i;
            EXPECT_EQ(notes[i].length, 2);
        }
        EXPECT_EQ(notes.back().note, s.sound == 12 ? 10 : 90);
    }
}

// Sound 0 and numbers outside 1..kSoundNameCount-1 have no melody, and every other number must
// have one that yields samples.
TEST(Melodies, EveryNamedSoundButNoneHasANonEmptyMelody) {
    EXPECT_EQ(melodyForSound(0), nullptr);
    EXPECT_EQ(melodyForSound(-1), nullptr);
    EXPECT_EQ(melodyForSound(kSoundNameCount), nullptr);
    EXPECT_EQ(melodyForSound(255), nullptr);
    for (int sound = 1; sound < kSoundNameCount; ++sound) {
        const Melody* melody = melodyForSound(sound);
        ASSERT_NE(melody, nullptr) << sound;
        EXPECT_FALSE(synthesizeMelody(melody->notes).empty()) << sound;
        // A looping melody that is all silence would sound like a dead preview.
        if (melody->repeat) {
            bool tone = false;
            for (const Note& n : melody->notes)
                tone |= halfPeriodSamples(n.note) > 0;
            EXPECT_TRUE(tone) << sound;
        }
    }
}

// The frequency is 3686400 / (64 * (note + 1)). Note 255 gives 3686400 / 16384 = 225 Hz, note 15
// gives 3686400 / 1024 = 3600 Hz, and note 0 is a pause with frequency 0.
TEST(MelodySynthesis, NoteFrequencies) {
    EXPECT_DOUBLE_EQ(noteFrequency(255), 225.0);
    EXPECT_DOUBLE_EQ(noteFrequency(15), 3600.0);
    EXPECT_DOUBLE_EQ(noteFrequency(0), 0.0);
}

TEST(MelodySynthesis, HalfPeriodIsRoundedSamplesOfHalfTheToneDuration) {
    const struct {
        uint8_t note;
        int half;
    } cases[] = {
        {0, 0},    // pause
        {1, 0},    // 0.38 samples: beyond the sample rate, silent
        {2, 1},    // 0.57
        {15, 3},   // 3.06 (3600 Hz)
        {40, 8},   // 7.85
        {127, 25}, // exactly 24.5: halves round up
        {131, 25}, // 25.27
        {255, 49}, // exactly 49 (225 Hz)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(halfPeriodSamples(c.note), c.half) << int(c.note);
        if (c.note > 0) {
            // One tone period lasts (note + 1) * 64 / 3686400 seconds; times 22050 and halved, it
            // is the exact half-period in samples, and the rounded value may differ from it by at
            // most half a sample.
            const double exact = (c.note + 1) * 64.0 / 3686400.0 * 22050.0 * 0.5;
            EXPECT_LE(std::abs(halfPeriodSamples(c.note) - exact), 0.5) << int(c.note);
        }
    }
}

TEST(MelodySynthesis, LengthIs220AndAHalfSamplesPerUnit) {
    const struct {
        uint8_t length;
        size_t samples;
    } cases[] = {{0, 0}, {1, 221}, {2, 441}, {10, 2205}, {20, 4410}, {255, 56228}};
    for (const auto& c : cases)
        EXPECT_EQ(lengthSamples(c.length), c.samples) << int(c.length);
}

TEST(MelodySynthesis, ToneAlternatesLevelsEveryHalfPeriod) {
    // One 10-unit note gives 2205 samples. Sample i is high while i / 49 is even, so samples 0..48
    // are high and 49..97 are low.
    const Note note{255, 10}; // half-period 49
    const auto samples = synthesizeMelody(std::span(&note, 1));
    ASSERT_EQ(samples.size(), 2205u);
    for (size_t i = 0; i < samples.size(); ++i) {
        const int16_t expected = (i / 49) % 2 == 0 ? kPreviewLevel : int16_t(-kPreviewLevel);
        ASSERT_EQ(samples[i], expected) << i;
    }
}

TEST(MelodySynthesis, PausesAreSilentAndEachToneStartsHigh) {
    const std::vector<Note> notes{{15, 1}, {0, 2}, {15, 1}, {1, 1}};
    const auto samples = synthesizeMelody(notes);
    // The expected size is the sum of each note's own rounded length: 221 + 441 + 221 + 221 = 1104
    // samples.
    ASSERT_EQ(samples.size(), 221u + 441u + 221u + 221u);
    // 3-sample half-periods: high, high, high, low, low, low, ...
    EXPECT_EQ(samples[0], kPreviewLevel);
    EXPECT_EQ(samples[2], kPreviewLevel);
    EXPECT_EQ(samples[3], -kPreviewLevel);
    EXPECT_EQ(samples[6], kPreviewLevel);
    // Sample 220 lies in half-period 220 / 3 = 73, counted from zero, which is odd and therefore
    // low.
    EXPECT_EQ(samples[220], -kPreviewLevel); // the 74th half-period
    for (size_t i = 221; i < 221 + 441; ++i)
        ASSERT_EQ(samples[i], 0) << i;
    // Sample 662 opens the second note 15, and it is high even though the first tone ended low.
    EXPECT_EQ(samples[221 + 441], kPreviewLevel) << "phase restarts with every note";
    for (size_t i = 221 + 441 + 221; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0) << "note 1 is silent, " << i;
}

TEST(MelodySynthesis, MelodyLengthIsTheSumOfItsNotes) {
    const auto samples = synthesizeMelody(notesOf(12));
    // Forty 2-unit notes of 441 samples each give 17640 samples, with no rounding lost between
    // notes.
    EXPECT_EQ(samples.size(), 40u * 441u);
    const auto busy = synthesizeMelody(notesOf(1));
    // Sound 1 is a 20-unit tone followed by a 20-unit pause, 4410 samples each, so the second half
    // must be all zeros.
    ASSERT_EQ(busy.size(), 2u * 4410u);
    for (size_t i = 4410; i < busy.size(); ++i)
        ASSERT_EQ(busy[i], 0) << i;
    // An empty note list gives no samples at all.
    EXPECT_TRUE(synthesizeMelody({}).empty());
}

} // namespace
} // namespace vesk
