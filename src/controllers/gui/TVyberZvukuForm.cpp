/*
 * Lets the user pick a sound number from a combo box and preview its melody. The static choose()
 * builds the dialog from the library and interaction stored by setAudio, so setAudio must come
 * first for preview to work; without them the play button is disabled. OK accepts only when the
 * box's text yields a number, and playback stops whenever the dialog closes or hides.
 */
#include "controllers/gui/TVyberZvukuForm.h"

#include "audio/AudioLibrary.h"
#include "audio/AudioPlayer.h"
#include "controllers/Melodies.h"
#include "controllers/MelodySynthesis.h"
#include "controllers/SoundNames.h"
#include "ui_TVyberZvukuForm.h"

namespace vesk {

namespace {
// Shared by every chooser shown through choose(); null until setAudio is called.
const AudioLibrary* gAudioLibrary = nullptr;
Interaction* gAudioInteraction = nullptr;
} // namespace

TVyberZvukuForm::TVyberZvukuForm(const PortAudioApi* audio, Interaction* interaction, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TVyberZvukuForm>()), interaction_(interaction) {
    ui_->setupUi(this);
    // A player is made only when both are given, because playback reports device errors through
    // interaction_.
    if (audio && interaction)
        player_ = std::make_unique<AudioPlayer>(*audio);
    ui_->PlayBtn->setEnabled(player_ != nullptr);
    connect(ui_->PlayBtn, &QPushButton::clicked, this, &TVyberZvukuForm::PlayBtnClick);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &TVyberZvukuForm::BitBtn1Click);
    connect(ui_->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TVyberZvukuForm::~TVyberZvukuForm() = default;

void TVyberZvukuForm::setAudio(const AudioLibrary* library, Interaction* interaction) {
    gAudioLibrary = library;
    gAudioInteraction = interaction;
}

std::optional<int> TVyberZvukuForm::choose(QWidget* field, int current) {
    TVyberZvukuForm form(gAudioLibrary ? gAudioLibrary->api() : nullptr, gAudioInteraction,
                         field ? field->window() : nullptr);
    if (field)
        form.move(field->mapToGlobal(QPoint(0, 0)));
    form.setSound(current);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.sound();
}

void TVyberZvukuForm::setSound(int number) {
    // Numbers within the list select that entry; others, such as -1 or 200, appear as typed text.
    if (number >= 0 && number < ui_->VyberZvukuCB->count())
        ui_->VyberZvukuCB->setCurrentIndex(number);
    else
        ui_->VyberZvukuCB->setEditText(QString::number(number));
}

std::optional<int> TVyberZvukuForm::sound() const {
    return soundNumberFromText(ui_->VyberZvukuCB->currentText());
}

bool TVyberZvukuForm::previewPlaying() const {
    return player_ && player_->playing();
}

void TVyberZvukuForm::PlayBtnClick() {
    if (!player_)
        return;
    const auto number = sound();
    if (!number)
        return;
    // Any earlier preview stops before the melody lookup, so choosing a sound with no melody
    // leaves silence.
    player_->stop();
    const Melody* melody = melodyForSound(*number);
    if (!melody)
        return;
    player_->play(synthesizeMelody(melody->notes), melody->repeat, *interaction_);
}

void TVyberZvukuForm::BitBtn1Click() {
    // A text that is neither a name nor a number has no number to hand back.
    if (sound())
        accept();
}

void TVyberZvukuForm::done(int result) {
    // Stopping here covers accept and reject, and hideEvent covers hiding without done.
    if (player_)
        player_->stop();
    QDialog::done(result);
}

void TVyberZvukuForm::hideEvent(QHideEvent* event) {
    if (player_)
        player_->stop();
    QDialog::hideEvent(event);
}

} // namespace vesk
