/*
 * Fills PortAudioApi from a dlopen handle, looking each function up by its PortAudio name, all or
 * nothing.
 */
#include "audio/PortAudioApi.h"

#include <dlfcn.h>

namespace vesk {

namespace {
template <typename Fn> bool lookUp(void* handle, const char* name, Fn& out) {
    // Casts the raw symbol to the member's own function pointer type.
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    return out != nullptr;
}
} // namespace

bool PortAudioApi::resolve(void* handle) {
    const bool all =
        lookUp(handle, "Pa_Initialize", initialize) && lookUp(handle, "Pa_Terminate", terminate) &&
        lookUp(handle, "Pa_GetErrorText", errorText) &&
        lookUp(handle, "Pa_OpenDefaultStream", openDefaultStream) &&
        lookUp(handle, "Pa_SetStreamFinishedCallback", setStreamFinishedCallback) &&
        lookUp(handle, "Pa_StartStream", startStream) && lookUp(handle, "Pa_AbortStream", abortStream) &&
        lookUp(handle, "Pa_CloseStream", closeStream);
    // The && chain stops at the first missing name; clearing every pointer leaves none half
    // resolved.
    if (!all)
        *this = PortAudioApi{};
    return all;
}

} // namespace vesk
