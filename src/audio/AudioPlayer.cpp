/*
 * Plays mono 16-bit samples through PortAudio's default output stream. play hands a Playback to
 * the stream, and the audio thread's callback fills each buffer through renderPlayback. A finished
 * callback marks the end, and stop aborts and closes the stream before freeing the Playback.
 */
#include "audio/AudioPlayer.h"

#include "base/Interaction.h"

#include <algorithm>

namespace vesk {

// Copies samples from position into out, wrapping to 0 when looping, and pads the rest with
// silence. It returns whether more remains. Example: 5 samples, position 3, 4 frames, no loop
// copies 2, zeroes 2, leaves position at 5 and returns false. With loop it copies 2, wraps, copies
// 2 and returns true.
bool renderPlayback(std::span<const int16_t> samples, size_t& position, bool loop, std::span<int16_t> out) {
    size_t written = 0;
    // Empty samples give silence; a looping empty playback keeps the stream running.
    if (samples.empty()) {
        std::fill(out.begin(), out.end(), int16_t{0});
        return loop;
    }
    while (written < out.size()) {
        if (position >= samples.size()) {
            if (!loop)
                break;
            position = 0;
        }
        const size_t count = std::min(out.size() - written, samples.size() - position);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(position), count,
                    out.begin() + static_cast<std::ptrdiff_t>(written));
        position += count;
        written += count;
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(), int16_t{0});
    return loop || position < samples.size();
}

AudioPlayer::~AudioPlayer() {
    stop();
}

// Runs on the audio thread. user is the Playback given to openDefaultStream, and since the stream
// is mono, frames equals the number of samples.
int AudioPlayer::streamCallback(const void*, void* output, unsigned long frames,
                                const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
    auto* playback = static_cast<Playback*>(user);
    const bool more = renderPlayback(playback->samples, playback->position, playback->loop,
                                     std::span<int16_t>(static_cast<int16_t*>(output), frames));
    return more ? paContinue : paComplete;
}

void AudioPlayer::streamFinished(void* user) {
    static_cast<Playback*>(user)->finished = true;
}

QString AudioPlayer::errorText(PaError error) const {
    const char* text = api_.errorText ? api_.errorText(error) : nullptr;
    return text ? QString::fromLocal8Bit(text) : QString::number(error);
}

// Stops any current playback first. The Playback moves into playback_ only after the stream
// starts; on an earlier failure it is freed when play returns.
bool AudioPlayer::play(std::vector<int16_t> samples, bool loop, Interaction& interaction) {
    stop();
    auto playback = std::make_unique<Playback>();
    playback->samples = std::move(samples);
    playback->loop = loop;

    PaStream* stream = nullptr;
    PaError error = api_.openDefaultStream(&stream, 0, 1, paInt16, kPlayerSampleRate,
                                           paFramesPerBufferUnspecified, &streamCallback, playback.get());
    if (error != paNoError) {
        interaction.showError(QStringLiteral("Chyba při otevření zvukového zařízení: ") + errorText(error));
        return false;
    }
    error = api_.setStreamFinishedCallback(stream, &streamFinished);
    if (error != paNoError) {
        api_.closeStream(stream);
        interaction.showError(QStringLiteral("Finish set error: ") + errorText(error));
        return false;
    }
    error = api_.startStream(stream);
    if (error != paNoError) {
        api_.closeStream(stream);
        interaction.showError(QStringLiteral("Start stream error: ") + errorText(error));
        return false;
    }
    stream_ = stream;
    playback_ = std::move(playback);
    return true;
}

void AudioPlayer::stop() {
    if (!stream_)
        return;
    // Abort rather than stop: a looping melody would otherwise play out its buffers first. Once
    // the stream is closed the audio thread no longer touches the playback state.
    api_.abortStream(stream_);
    api_.closeStream(stream_);
    stream_ = nullptr;
    playback_.reset();
}

bool AudioPlayer::playing() const {
    // finished is set by streamFinished once the callback returned paComplete and the stream
    // drained.
    return stream_ && !playback_->finished.load();
}

} // namespace vesk
