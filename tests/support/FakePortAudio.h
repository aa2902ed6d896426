#pragma once

#include "audio/PortAudioApi.h"

#include <cstdint>
#include <vector>

namespace vesk::test {

// PortAudio stand-in: records calls, fails where a test says so, and lets the test play the
// audio thread by pulling frames through the stream callback. One stream at a time.
class FakePortAudio {
public:
    // Resets all state; the returned object is the one the API's functions use.
    static FakePortAudio& reset();
    static FakePortAudio& instance();
    static PortAudioApi api();

    PaError initializeResult = paNoError;
    PaError openResult = paNoError;
    PaError finishedCallbackResult = paNoError;
    PaError startResult = paNoError;

    int initializeCalls = 0;
    int terminateCalls = 0;
    int openCalls = 0;
    int startCalls = 0;
    int abortCalls = 0;
    int closeCalls = 0;

    bool streamOpen = false;
    bool streamActive = false;
    int channels = 0;
    PaSampleFormat sampleFormat = 0;
    double sampleRate = 0;

    struct Pulled {
        std::vector<int16_t> samples;
        int result; // paContinue or paComplete
    };
    // Runs the stream callback for `frames` frames, as the audio thread does; a paComplete result
    // ends the stream and calls its finished callback.
    Pulled pull(unsigned long frames);

private:
    friend struct FakePortAudioCalls;
    PaStreamCallback* callback_ = nullptr;
    PaStreamFinishedCallback* finished_ = nullptr;
    void* userData_ = nullptr;
};

} // namespace vesk::test
