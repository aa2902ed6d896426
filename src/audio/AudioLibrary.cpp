#include "audio/AudioLibrary.h"

#include "base/Interaction.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

namespace vesk {

AudioLibrary::Location AudioLibrary::defaultLocation() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/lib/libportaudio.so.2"),
            QStringLiteral("libportaudio.so.2")};
}

AudioLibrary::~AudioLibrary() {
    shutdown();
}

void AudioLibrary::start(Interaction& interaction, const Location& location) {
    shutdown();

    // A library shipped with the program wins; the system's copy is the fallback only when none
    // is shipped, so a broken shipped copy is reported rather than silently bypassed.
    QString path = location.bundledPath;
    const bool bundled = !path.isEmpty() && QFile::exists(path);
    if (!bundled)
        path = location.systemName;
    if (path.isEmpty()) {
        interaction.showWarning(QStringLiteral("Nemohu nalézt audio knihovnu ") + location.bundledPath);
        return;
    }

    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // Without a shipped copy, a failed look-up means the system has none either.
        interaction.showWarning(bundled ? QStringLiteral("Nemohu načíst knihovnu ") + path +
                                              QStringLiteral(", nebudou fungovat audio funkce")
                                        : QStringLiteral("Nemohu nalézt audio knihovnu ") + path);
        return;
    }
    if (!api_.resolve(handle_)) {
        dlclose(handle_);
        handle_ = nullptr;
        interaction.showWarning(QStringLiteral("Nemohu načíst knihovnu ") + path +
                                QStringLiteral(", nebudou fungovat audio funkce"));
        return;
    }
    state_ = Loaded;
    loadedFrom_ = path;

    const PaError error = api_.initialize();
    if (error != paNoError) {
        interaction.showWarning(QStringLiteral("Chyba inicializace audio zařízení ") +
                                QString::number(error));
        return;
    }
    state_ = Ready;
}

void AudioLibrary::shutdown() {
    if (state_ == Ready)
        api_.terminate();
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
    api_ = PortAudioApi{};
    state_ = NoLibrary;
    loadedFrom_.clear();
}

} // namespace vesk
