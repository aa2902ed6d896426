/*
 * Backs a PortAudioApi table with static functions that all act on one global FakePortAudio. They
 * count calls, return the failures a test has set, and track a single stream's open and active
 * state and its callbacks. A test calls reset(), hands api() to the code under test, and then
 * plays the audio thread with pull(). pull() calls the stored stream callback and ends the stream
 * once the callback stops continuing.
 */
#include "support/FakePortAudio.h"

namespace vesk::test {

namespace {
// The one object every fake call reads and writes; reset() overwrites it with a default one.
FakePortAudio gFake;
// Any non-null handle will do; the fake has one stream.
PaStream* const kStream = reinterpret_cast<PaStream*>(&gFake);
} // namespace

struct FakePortAudioCalls {
    static PaError initialize() {
        ++gFake.initializeCalls;
        return gFake.initializeResult;
    }
    static PaError terminate() {
        ++gFake.terminateCalls;
        return paNoError;
    }
    // Four codes have their own texts; any other code gives the generic text.
    static const char* errorText(PaError error) {
        switch (error) {
        case paNoError:
            return "Success";
        case paInvalidDevice:
            return "Invalid device";
        case paDeviceUnavailable:
            return "Device unavailable";
        case paInternalError:
            return "Internal PortAudio error";
        default:
            return "Unknown error";
        }
    }
    static PaError openDefaultStream(PaStream** stream, int inputs, int outputs, PaSampleFormat format,
                                     double rate, unsigned long, PaStreamCallback* callback, void* user) {
        ++gFake.openCalls;
        // A preset openResult fails the call with nothing recorded but the call count.
        if (gFake.openResult != paNoError)
            return gFake.openResult;
        // A second open while one is open, or any input channels, fails: the fake is output-only
        // with one stream.
        if (gFake.streamOpen || inputs != 0)
            return paInternalError;
        gFake.streamOpen = true;
        gFake.channels = outputs;
        gFake.sampleFormat = format;
        gFake.sampleRate = rate;
        gFake.callback_ = callback;
        gFake.userData_ = user;
        *stream = kStream;
        return paNoError;
    }
    static PaError setFinished(PaStream* stream, PaStreamFinishedCallback* finished) {
        // A handle other than the fake's one, or a closed stream, gives paBadStreamPtr.
        if (stream != kStream || !gFake.streamOpen)
            return paBadStreamPtr;
        if (gFake.finishedCallbackResult != paNoError)
            return gFake.finishedCallbackResult;
        gFake.finished_ = finished;
        return paNoError;
    }
    static PaError start(PaStream* stream) {
        ++gFake.startCalls;
        if (stream != kStream || !gFake.streamOpen)
            return paBadStreamPtr;
        if (gFake.startResult != paNoError)
            return gFake.startResult;
        gFake.streamActive = true;
        return paNoError;
    }
    static PaError abort(PaStream* stream) {
        ++gFake.abortCalls;
        if (stream != kStream || !gFake.streamOpen)
            return paBadStreamPtr;
        // Aborting a stream that is not running returns paStreamIsStopped without calling the
        // finished callback.
        if (!gFake.streamActive)
            return paStreamIsStopped;
        gFake.streamActive = false;
        if (gFake.finished_)
            gFake.finished_(gFake.userData_);
        return paNoError;
    }
    static PaError close(PaStream* stream) {
        ++gFake.closeCalls;
        if (stream != kStream || !gFake.streamOpen)
            return paBadStreamPtr;
        // Close forgets the callbacks and user data, so a later pull calls nothing.
        gFake.streamOpen = false;
        gFake.streamActive = false;
        gFake.callback_ = nullptr;
        gFake.finished_ = nullptr;
        gFake.userData_ = nullptr;
        return paNoError;
    }
};

FakePortAudio& FakePortAudio::reset() {
    // Assigning a fresh object also drops the stored callbacks, so nothing from an earlier test
    // survives.
    gFake = FakePortAudio{};
    return gFake;
}

FakePortAudio& FakePortAudio::instance() {
    return gFake;
}

PortAudioApi FakePortAudio::api() {
    PortAudioApi api;
    api.initialize = &FakePortAudioCalls::initialize;
    api.terminate = &FakePortAudioCalls::terminate;
    api.errorText = &FakePortAudioCalls::errorText;
    api.openDefaultStream = &FakePortAudioCalls::openDefaultStream;
    api.setStreamFinishedCallback = &FakePortAudioCalls::setFinished;
    api.startStream = &FakePortAudioCalls::start;
    api.abortStream = &FakePortAudioCalls::abort;
    api.closeStream = &FakePortAudioCalls::close;
    return api;
}

FakePortAudio::Pulled FakePortAudio::pull(unsigned long frames) {
    // The buffer holds frames × channels zeroed samples, treating zero channels as one: 256 frames
    // of stereo give 512. The result starts as paAbort, which is returned untouched when no active
    // stream has a callback.
    Pulled pulled{std::vector<int16_t>(frames * static_cast<unsigned long>(channels > 0 ? channels : 1)),
                  paAbort};
    if (!streamActive || !callback_)
        return pulled;
    // The input buffer and time info are passed as null and the flags as 0.
    pulled.result = callback_(nullptr, pulled.samples.data(), frames, nullptr, 0, userData_);
    // Any result other than paContinue stops the stream and calls its finished callback, as abort
    // does.
    if (pulled.result != paContinue) {
        streamActive = false;
        if (finished_)
            finished_(userData_);
    }
    return pulled;
}

} // namespace vesk::test
