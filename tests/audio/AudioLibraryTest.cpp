/*
 * Tests how AudioLibrary finds PortAudio: a bundled copy first, then the system library by its
 * soname, with each test passing its own pair of locations to start. A location that is missing,
 * or a bundled file that will not load, leaves the state at NoLibrary with no api and one message
 * in the ScriptedInteraction. Tests that need a real PortAudio first probe for it with dlopen and
 * skip when it is absent.
 */
#include "audio/AudioLibrary.h"
#include "audio/AudioPlayer.h"

#include "support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace vesk {
namespace {

constexpr const char* kSystemName = "libportaudio.so.2";

// Opens and at once closes the system library only to learn whether the loader can find it; the
// handle is compared after dlclose, never used.
bool systemLibraryPresent() {
    void* handle = dlopen(kSystemName, RTLD_NOW | RTLD_LOCAL);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(AudioLibrary, DefaultLocationIsBesideTheProgramThenTheSystem) {
    const auto location = AudioLibrary::defaultLocation();
    EXPECT_TRUE(location.bundledPath.endsWith(QStringLiteral("/lib/libportaudio.so.2")));
    EXPECT_EQ(location.systemName, QString::fromLatin1(kSystemName));
}

TEST(AudioLibrary, MissingLibraryLeavesAudioOff) {
    QTemporaryDir dir;
    const QString bundled = dir.filePath(QStringLiteral("lib/libportaudio.so.2"));
    const struct {
        QString systemName;
        QString message;
    } cases[] = {
        {QStringLiteral("libvesk-no-such-audio.so.0"),
         QStringLiteral("Nemohu nalézt audio knihovnu libvesk-no-such-audio.so.0")},
        {QString(), QStringLiteral("Nemohu nalézt audio knihovnu ") + bundled},
    };
    // The second case has no system name, so only the bundled path is tried and the message names
    // that path instead.
    for (const auto& c : cases) {
        test::ScriptedInteraction ui;
        AudioLibrary audio;
        audio.start(ui, {bundled, c.systemName});
        EXPECT_EQ(audio.state(), AudioLibrary::NoLibrary);
        EXPECT_EQ(audio.api(), nullptr);
        EXPECT_EQ(ui.messageTexts(), QStringList{c.message});
    }
}

// The bundled file exists but is not a shared object; even with a real system name given, start
// stays at NoLibrary and reports the load failure instead of falling back.
TEST(AudioLibrary, ShippedFileThatDoesNotLoadIsReportedNotBypassed) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lib")));
    const QString bundled = dir.filePath(QStringLiteral("lib/libportaudio.so.2"));
    QFile file(bundled);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared object\n");
    file.close();

    test::ScriptedInteraction ui;
    AudioLibrary audio;
    audio.start(ui, {bundled, QString::fromLatin1(kSystemName)});
    EXPECT_EQ(audio.state(), AudioLibrary::NoLibrary);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Nemohu načíst knihovnu ") + bundled +
                                             QStringLiteral(", nebudou fungovat audio funkce")});
}

// Runs wherever PortAudio is installed, with or without a sound device (CI has none): start-up
// must end in state 1 or 2 and a preview must either play or report the device error.
TEST(AudioLibrary, SystemLibraryStartsWithOrWithoutADevice) {
    if (!systemLibraryPresent())
        GTEST_SKIP() << "no system PortAudio";
    test::ScriptedInteraction ui;
    AudioLibrary audio;
    audio.start(ui, {QStringLiteral("/nonexistent/lib/libportaudio.so.2"), QString::fromLatin1(kSystemName)});
    ASSERT_NE(audio.state(), AudioLibrary::NoLibrary);
    EXPECT_EQ(audio.loadedFrom(), QString::fromLatin1(kSystemName));
    // Loaded means the library opened but the device did not initialise: exactly one message with
    // the initialisation prefix, and no player to try.
    if (audio.state() == AudioLibrary::Loaded) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("Chyba inicializace audio zařízení -")));
        return;
    }
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_NE(audio.api(), nullptr);

    AudioPlayer player(*audio.api());
    // 2205 silent samples, a tenth of a second at 22050 Hz, played in a loop; without a device
    // either the open or the start may fail, each with its own message prefix.
    const bool started = player.play(std::vector<int16_t>(2205, 0), true, ui);
    if (!started) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(
            ui.messages[0].text.startsWith(QStringLiteral("Chyba při otevření zvukového zařízení: ")) ||
            ui.messages[0].text.startsWith(QStringLiteral("Start stream error: ")))
            << ui.messages[0].text.toStdString();
    }
    player.stop();
    EXPECT_FALSE(player.playing());
    // Shutting down returns the library to NoLibrary.
    audio.shutdown();
    EXPECT_EQ(audio.state(), AudioLibrary::NoLibrary);
}

TEST(AudioLibrary, ShippedCopyWinsOverTheSystemOne) {
    if (!systemLibraryPresent())
        GTEST_SKIP() << "no system PortAudio";
    // Any real copy will do; dladdr finds where the system's lives.
    void* handle = dlopen(kSystemName, RTLD_NOW | RTLD_LOCAL);
    // dladdr on a symbol of the loaded library gives the file the loader chose, so the copy made
    // below is a real, loadable PortAudio.
    Dl_info info{};
    ASSERT_NE(dladdr(dlsym(handle, "Pa_Initialize"), &info), 0);
    const QString systemPath = QFile::decodeName(info.dli_fname);
    dlclose(handle);

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lib")));
    const QString bundled = dir.filePath(QStringLiteral("lib/libportaudio.so.2"));
    ASSERT_TRUE(QFile::copy(systemPath, bundled));

    test::ScriptedInteraction ui;
    AudioLibrary audio;
    // The system name given here does not exist, so a started state whose loadedFrom is the copy
    // shows the bundled path was tried first.
    audio.start(ui, {bundled, QStringLiteral("libvesk-no-such-audio.so.0")});
    EXPECT_NE(audio.state(), AudioLibrary::NoLibrary);
    EXPECT_EQ(audio.loadedFrom(), bundled);
}

} // namespace
} // namespace vesk
