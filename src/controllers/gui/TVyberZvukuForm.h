#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class TVyberZvukuForm;
}

namespace vesk {

class AudioLibrary;
class AudioPlayer;
class Interaction;
struct PortAudioApi;

// Sound chooser: pick a sound number by name (or type a number) and preview the unit's melody.
class TVyberZvukuForm : public QDialog {
    Q_OBJECT
public:
    // `audio` null: audio is off and PlayBtn disabled. Device errors go to `interaction`.
    TVyberZvukuForm(const PortAudioApi* audio, Interaction* interaction, QWidget* parent = nullptr);
    ~TVyberZvukuForm() override;

    // The program's audio, set once at start-up by the main window; choose() uses it.
    static void setAudio(const AudioLibrary* library, Interaction* interaction);

    // Shows the chooser modally over the sound field `field` (at its top-left corner) preset with
    // `current`; on OK the chosen number (a name's position, or the number typed), nullopt on
    // cancel. Playback stops when the chooser closes.
    static std::optional<int> choose(QWidget* field, int current);

    void setSound(int number);
    // The number in the box: a name's position or a typed decimal number; nullopt for other text.
    std::optional<int> sound() const;

    // The player, for tests that look at what the preview did.
    bool previewPlaying() const;

    void done(int result) override;

private slots:
    void PlayBtnClick();
    void BitBtn1Click();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<Ui::TVyberZvukuForm> ui_;
    std::unique_ptr<AudioPlayer> player_;
    Interaction* interaction_;
};

} // namespace vesk
