#pragma once

#include "base/CodeTable.h"

#include <QString>

#include <optional>

namespace vesk {

enum class Answer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoAbort, AbortRetry, AbortRetryIgnore };
enum class MessageKind { Information, Warning, Error };

enum class Gauge { Main = 1, Second = 2 }; // Gauge1 and Gauge2 of the progress window

// The progress window as the core sees it. Hiding it (its Stop button) is the only cancel
// signal: loops check shown() after every block.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool shown() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setSecondVisible(bool visible) = 0;
    virtual bool secondVisible() const = 0;
    virtual void setMaximum(Gauge gauge, int maximum) = 0;
    virtual void setPosition(Gauge gauge, int position) = 0;
    virtual int position(Gauge gauge) const = 0;

    // Block loops report on Gauge2 when it is shown, else on Gauge1.
    Gauge loopGauge() const { return secondVisible() ? Gauge::Second : Gauge::Main; }
};

struct PasswordRequest {
    QString password;           // shown in the edit initially
    bool showCodeTable = false; // STLabel, CodeTableEdit and SelectBtn visible
    // Empty: the credentials window. Set: a plain input box with this title and prompt.
    QString title;
    QString prompt;
};

struct PasswordReply {
    QString password;
    std::optional<CodeTable> codeTable; // set when an existing code-table file was named
};

// How the core talks to the user. The windows implement it with message boxes, the credentials
// window and TProgressForm; veskctl with the terminal; tests with scripted answers. Calls may
// come from the link thread; implementations marshal them to wherever the user is.
class Interaction {
public:
    virtual ~Interaction() = default;

    virtual void message(MessageKind kind, const QString& text, const QString& title = {}) = 0;
    virtual Answer ask(const QString& text, Buttons buttons, MessageKind kind = MessageKind::Warning) = 0;
    // std::nullopt when the user cancelled.
    virtual std::optional<PasswordReply> askPassword(const PasswordRequest& request) = 0;
    virtual Progress& progress() = 0;

    // Views that mirror core state; all optional.
    virtual void infoTextChanged(const QString& /*text*/) {}
    virtual void accessLevelChanged(int /*level*/) {}
    virtual void unitListChanged() {}

    void showError(const QString& text, const QString& title = {}) {
        message(MessageKind::Error, text, title);
    }
    void showWarning(const QString& text) { message(MessageKind::Warning, text); }
    void showInfo(const QString& text) { message(MessageKind::Information, text); }
};

} // namespace vesk
