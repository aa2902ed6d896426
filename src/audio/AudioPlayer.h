#pragma once

#include "audio/PortAudioApi.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vesk {

class Interaction;

inline constexpr int kPlayerSampleRate = 22050;

// Copies the next samples of `samples` from `position` into `out`. With `loop` it wraps around
// and always fills `out`; without, it pads with silence past the end and returns false once the
// last sample has been handed out. An empty loop plays silence.
bool renderPlayback(std::span<const int16_t> samples, size_t& position, bool loop, std::span<int16_t> out);

// Plays one mono 16-bit buffer at 22050 Hz on the default output, once or looping until stopped.
// One stream at a time: playing again stops what played before. The destructor stops playback.
class AudioPlayer {
public:
    explicit AudioPlayer(const PortAudioApi& api) : api_(api) {}
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // False, with the device's error shown through `interaction`, when playback could not start.
    bool play(std::vector<int16_t> samples, bool loop, Interaction& interaction);
    void stop();
    // True from a successful play() until the buffer has run out (never, when looping) or stop().
    bool playing() const;

private:
    // Everything the audio thread touches; lives until the stream is closed.
    struct Playback {
        std::vector<int16_t> samples;
        size_t position = 0;
        bool loop = false;
        std::atomic<bool> finished{false};
    };

    static int streamCallback(const void* input, void* output, unsigned long frames,
                              const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags, void* user);
    static void streamFinished(void* user);
    QString errorText(PaError error) const;

    const PortAudioApi& api_;
    PaStream* stream_ = nullptr;
    std::unique_ptr<Playback> playback_;
};

} // namespace vesk
