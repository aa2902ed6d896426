#pragma once

#include <portaudio.h>

namespace vesk {

// The PortAudio functions the program uses, resolved from the library it loads at run time
// (the program runs without one). Tests fill it with stand-ins.
struct PortAudioApi {
    decltype(&Pa_Initialize) initialize = nullptr;
    decltype(&Pa_Terminate) terminate = nullptr;
    decltype(&Pa_GetErrorText) errorText = nullptr;
    decltype(&Pa_OpenDefaultStream) openDefaultStream = nullptr;
    decltype(&Pa_SetStreamFinishedCallback) setStreamFinishedCallback = nullptr;
    decltype(&Pa_StartStream) startStream = nullptr;
    decltype(&Pa_AbortStream) abortStream = nullptr;
    decltype(&Pa_CloseStream) closeStream = nullptr;

    // Looks every function up in a handle from dlopen; false when one is missing.
    bool resolve(void* libraryHandle);
};

} // namespace vesk
