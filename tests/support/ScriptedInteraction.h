#pragma once

#include "base/Interaction.h"

#include <QStringList>

#include <deque>
#include <map>

namespace vesk::test {

// Progress window stand-in: records what the core showed; hideAfter() simulates Stop.
class RecordingProgress final : public Progress {
public:
    void show() override {
        shown_ = true;
        ++shows;
    }
    void hide() override { shown_ = false; }
    bool shown() const override;
    void setCaption(const QString& caption) override { captions << caption; }
    void setSecondVisible(bool visible) override { second_ = visible; }
    bool secondVisible() const override { return second_; }
    void setMaximum(Gauge gauge, int maximum) override { max_[gauge] = maximum; }
    void setPosition(Gauge gauge, int position) override;
    int position(Gauge gauge) const override;
    int maximum(Gauge gauge) const;

    // Press Stop once a gauge has been moved this many times.
    void stopAfterPositions(int count) { stopAfter_ = count; }

    QStringList captions;
    int shows = 0;
    int positionsSet = 0;

private:
    bool shown_ = false;
    bool second_ = false;
    int stopAfter_ = -1;
    std::map<Gauge, int> max_;
    std::map<Gauge, int> pos_;
};

struct RecordedMessage {
    MessageKind kind;
    QString text;
    QString title;
};

// Answers questions from a script (in order), records every message and question.
class ScriptedInteraction final : public Interaction {
public:
    void message(MessageKind kind, const QString& text, const QString& title = {}) override;
    Answer ask(const QString& text, Buttons buttons, MessageKind kind = MessageKind::Warning) override;
    std::optional<PasswordReply> askPassword(const PasswordRequest& request) override;
    Progress& progress() override { return progress_; }
    void infoTextChanged(const QString& text) override { infoTexts << text; }
    void accessLevelChanged(int level) override { accessLevels.push_back(level); }
    void unitListChanged() override { ++unitListChanges; }

    // Scripted answers; when the script runs dry, ask() answers defaultAnswer (Abort unless set)
    // and askPassword() cancels.
    std::deque<Answer> answers;
    Answer defaultAnswer = Answer::Abort;
    std::deque<std::optional<PasswordReply>> passwords;

    std::vector<RecordedMessage> messages;
    QStringList questions;
    std::vector<PasswordRequest> passwordRequests;
    QStringList infoTexts;
    std::vector<int> accessLevels;
    int unitListChanges = 0;
    RecordingProgress progress_;

    QStringList messageTexts() const;
};

} // namespace vesk::test
