#pragma once

#include "base/Interaction.h"

#include <functional>
#include <istream>
#include <ostream>

namespace vesk::cli {

// The progress window as one updating line on a terminal; silent elsewhere.
class TerminalProgress final : public Progress {
public:
    TerminalProgress(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}
    void show() override;
    void hide() override;
    // Clears the progress line so that a message can be printed; the progress stays shown (a
    // hidden progress window would tell a running loop that the user pressed Stop) and is drawn
    // again at its next change.
    void clearLine();
    bool shown() const override { return shown_; }
    void setCaption(const QString& caption) override;
    void setSecondVisible(bool visible) override { second_ = visible; }
    bool secondVisible() const override { return second_; }
    void setMaximum(Gauge gauge, int maximum) override;
    void setPosition(Gauge gauge, int position) override;
    int position(Gauge gauge) const override { return gauge == Gauge::Main ? pos_[0] : pos_[1]; }

private:
    void draw();

    std::ostream& err_;
    bool terminal_;
    bool shown_ = false;
    bool second_ = false;
    QString caption_;
    int pos_[2] = {0, 0};
    int max_[2] = {100, 100};
};

// veskctl's side of the conversation: message boxes on stderr; questions asked on the terminal
// or, without one, answered as a batch run must ("Stop při chybě" unchecked): never hanging.
class TerminalInteraction final : public Interaction {
public:
    // interactive: questions may be asked on `in`; progressLine: stderr is a terminal.
    TerminalInteraction(std::istream& in, std::ostream& err, bool interactive, bool progressLine);

    void message(MessageKind kind, const QString& text, const QString& title = {}) override;
    Answer ask(const QString& text, Buttons buttons, MessageKind kind = MessageKind::Warning) override;
    std::optional<PasswordReply> askPassword(const PasswordRequest& request) override;
    Progress& progress() override { return progress_; }
    void infoTextChanged(const QString& text) override { info_ = text; }

    const QString& infoText() const { return info_; }
    // One line of the input as it is (a password piped in); nothing at its end.
    std::optional<QString> readLine();
    // When set and it returns true, the message is taken by the caller instead of printed.
    std::function<bool(MessageKind, const QString&)> intercept;

    // What a run without a terminal answers.
    static Answer batchAnswer(Buttons buttons);

private:
    std::istream& in_;
    std::ostream& err_;
    bool interactive_;
    TerminalProgress progress_;
    QString info_;
};

// Text as a terminal line: CR LF of the message boxes become LF.
QString TerminalText(const QString& text);

} // namespace vesk::cli
