/*
 * Records what the core shows and asks. RecordingProgress keeps positions and maxima per gauge and
 * can hide itself after a set number of position updates. ScriptedInteraction logs messages,
 * questions and password requests and answers them from its queues.
 */
#include "support/ScriptedInteraction.h"

namespace vesk::test {

bool RecordingProgress::shown() const {
    return shown_;
}

void RecordingProgress::setPosition(Gauge gauge, int position) {
    pos_[gauge] = position;
    ++positionsSet;
    // Hiding once the count is reached makes shown() false, which is how a pressed Stop appears to
    // the core; a negative stopAfter_ turns this off.
    if (stopAfter_ >= 0 && positionsSet >= stopAfter_)
        shown_ = false;
}

int RecordingProgress::position(Gauge gauge) const {
    auto it = pos_.find(gauge);
    // A gauge that was never set reads 0.
    return it == pos_.end() ? 0 : it->second;
}

int RecordingProgress::maximum(Gauge gauge) const {
    auto it = max_.find(gauge);
    return it == max_.end() ? 0 : it->second;
}

void ScriptedInteraction::message(MessageKind kind, const QString& text, const QString& title) {
    messages.push_back({kind, text, title});
}

Answer ScriptedInteraction::ask(const QString& text, Buttons, MessageKind) {
    questions << text;
    // The question is logged even when the script is empty and defaultAnswer is returned.
    if (answers.empty())
        return defaultAnswer;
    Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<PasswordReply> ScriptedInteraction::askPassword(const PasswordRequest& request) {
    passwordRequests.push_back(request);
    // An empty queue cancels every request, while a queued nullopt cancels only the one request it
    // answers.
    if (passwords.empty())
        return std::nullopt;
    std::optional<PasswordReply> reply = std::move(passwords.front());
    passwords.pop_front();
    return reply;
}

QStringList ScriptedInteraction::messageTexts() const {
    QStringList out;
    for (const auto& m : messages)
        out << m.text;
    return out;
}

} // namespace vesk::test
