#pragma once

#include "audio/PortAudioApi.h"

#include <QString>

namespace vesk {

class Interaction;

// The PortAudio library, loaded at start-up and shut down with the program. Sound previews work
// only in state Ready; every other state leaves the audio functions off.
class AudioLibrary {
public:
    enum State { NoLibrary = 0, Loaded = 1, Ready = 2 };

    struct Location {
        QString bundledPath; // shipped beside the program; used alone when present
        QString systemName;  // otherwise the system's copy, found by the dynamic linker
    };
    // <program dir>/lib/libportaudio.so.2, else the system's libportaudio.so.2.
    static Location defaultLocation();

    AudioLibrary() = default;
    ~AudioLibrary();
    AudioLibrary(const AudioLibrary&) = delete;
    AudioLibrary& operator=(const AudioLibrary&) = delete;

    // Loads and initialises the library; a failure is reported once through `interaction` and
    // leaves audio off. Never blocks on a missing sound device.
    void start(Interaction& interaction, const Location& location = defaultLocation());
    // Terminates PortAudio (when initialised) and unloads the library; the destructor does it too.
    void shutdown();

    State state() const { return state_; }
    // The functions, while Ready; nullptr otherwise.
    const PortAudioApi* api() const { return state_ == Ready ? &api_ : nullptr; }
    // The file that was loaded, for diagnostics.
    const QString& loadedFrom() const { return loadedFrom_; }

private:
    void* handle_ = nullptr;
    PortAudioApi api_;
    State state_ = NoLibrary;
    QString loadedFrom_;
};

} // namespace vesk
