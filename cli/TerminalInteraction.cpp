/*
 * Renders dialogs and the progress window on a terminal. TerminalProgress draws one line, caption
 * and percentage, on stderr, rewriting it in place with a carriage return and an erase-line
 * escape; it only does this while shown and when stderr is a terminal. TerminalInteraction prints
 * messages on stderr and reads answers to questions from input. Without interaction it returns
 * batchAnswer and echoes the chosen label, and it reads passwords with echo turned off. Messages
 * and prompts first clear the progress line, which is drawn again at its next change.
 */
#include "cli/TerminalInteraction.h"

#include <string>

#include <termios.h>
#include <unistd.h>

namespace vesk::cli {

namespace {

void put(std::ostream& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out.write(utf8.constData(), utf8.size());
    out.flush();
}

struct Choice {
    const char* key;
    const char* label;
    Answer answer;
};

// Keys are matched as prefixes of the typed word in ask; labels are joined with " / " into the
// prompt.
std::vector<Choice> choicesFor(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return {{"o", "[o]k", Answer::Ok}};
    case Buttons::OkCancel:
        return {{"o", "[o]k", Answer::Ok}, {"z", "[z]rušit", Answer::Cancel}};
    case Buttons::YesNo:
        return {{"a", "[a]no", Answer::Yes}, {"n", "[n]e", Answer::No}};
    case Buttons::YesNoCancel:
        return {{"a", "[a]no", Answer::Yes}, {"n", "[n]e", Answer::No}, {"z", "[z]rušit", Answer::Cancel}};
    case Buttons::YesNoAbort:
        return {{"a", "[a]no", Answer::Yes}, {"n", "[n]e", Answer::No}, {"p", "[p]řerušit", Answer::Abort}};
    case Buttons::AbortRetry:
        return {{"o", "[o]pakovat", Answer::Retry}, {"p", "[p]řerušit", Answer::Abort}};
    }
    return {};
}

// Reads one line with the terminal's echo off; false at end of input.
bool readHiddenLine(std::istream& in, std::string& line) {
    termios old{};
    // Echo is only changed when stdin is a terminal whose attributes could be read; piped input is
    // read unchanged.
    const bool tty = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        // Only the ECHO bit is cleared; line editing stays on, so Enter still ends the line.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(in, line));
    // The old settings are restored even when getline failed; TCSAFLUSH also discards any input
    // not yet read.
    if (tty)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    return ok;
}

} // namespace

// Only CR LF pairs are changed; a lone CR stays as it is.
QString TerminalText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

void TerminalProgress::show() {
    shown_ = true;
    draw();
}

void TerminalProgress::hide() {
    if (shown_ && terminal_)
        put(err_, QStringLiteral("\r\033[K"));
    // shown_ is cleared even without a terminal, so shown() reports the same state either way.
    shown_ = false;
}

void TerminalProgress::clearLine() {
    if (shown_ && terminal_)
        put(err_, QStringLiteral("\r\033[K"));
}

void TerminalProgress::setCaption(const QString& caption) {
    caption_ = caption;
    draw();
}

void TerminalProgress::setMaximum(Gauge gauge, int maximum) {
    // Any gauge other than Main uses the second slot.
    max_[gauge == Gauge::Main ? 0 : 1] = maximum;
}

void TerminalProgress::setPosition(Gauge gauge, int position) {
    pos_[gauge == Gauge::Main ? 0 : 1] = position;
    draw();
}

void TerminalProgress::draw() {
    if (!shown_ || !terminal_)
        return;
    // The percentage uses integer division on the gauge the loop reports: position 37 of 200 gives
    // 3700/200 = 18; a maximum of 0 or less shows 0 rather than dividing.
    const int g = loopGauge() == Gauge::Main ? 0 : 1;
    const int percent = max_[g] > 0 ? pos_[g] * 100 / max_[g] : 0;
    // The erase escape comes first, so a shorter line leaves no remains of the previous one.
    put(err_, QStringLiteral("\r\033[K%1 %2 %").arg(caption_).arg(percent));
}

TerminalInteraction::TerminalInteraction(std::istream& in, std::ostream& err, bool interactive,
                                         bool progressLine)
    : in_(in), err_(err), interactive_(interactive), progress_(err, progressLine) {}

// Where Cancel is offered it is chosen, otherwise No or Abort; Ok is returned only when it is the
// sole button.
Answer TerminalInteraction::batchAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
    case Buttons::YesNoAbort:
        return Answer::No;
    case Buttons::AbortRetry:
        return Answer::Abort;
    }
    return Answer::Cancel;
}

void TerminalInteraction::message(MessageKind kind, const QString& text, const QString& title) {
    // A consumed message prints nothing and leaves the progress line as it was.
    if (intercept && intercept(kind, text))
        return;
    progress_.clearLine();
    QString line = TerminalText(text);
    if (!title.isEmpty())
        line = title + QStringLiteral(": ") + line;
    put(err_, line + QLatin1Char('\n'));
}

Answer TerminalInteraction::ask(const QString& text, Buttons buttons, MessageKind) {
    const std::vector<Choice> choices = choicesFor(buttons);
    QString prompt = TerminalText(text) + QStringLiteral("\n");
    // For YesNo the prompt becomes the text, a newline, then "[a]no / [n]e".
    for (size_t i = 0; i < choices.size(); ++i)
        prompt += (i ? QStringLiteral(" / ") : QString()) + QString::fromUtf8(choices[i].label);
    // Without interaction the prompt is still printed together with the answer taken, so the log
    // shows what was decided.
    if (!interactive_) {
        const Answer a = batchAnswer(buttons);
        for (const Choice& c : choices)
            if (c.answer == a)
                put(err_, prompt + QStringLiteral(": ") + QString::fromUtf8(c.label) + QLatin1Char('\n'));
        return a;
    }
    progress_.clearLine();
    for (;;) {
        put(err_, prompt + QStringLiteral("? "));
        std::string line;
        // End of input gives the batch answer, so a closed stdin cannot make the loop spin.
        if (!std::getline(in_, line))
            return batchAnswer(buttons);
        const QString word = QString::fromUtf8(line).trimmed().toLower();
        // An empty line is accepted only when there is a single choice; otherwise the prompt is
        // repeated.
        if (word.isEmpty() && choices.size() == 1)
            return choices.front().answer;
        // Both "a" and "ano" match the key "a"; a word that matches no key asks again.
        for (const Choice& c : choices)
            if (!word.isEmpty() && word.startsWith(QString::fromUtf8(c.key)))
                return c.answer;
    }
}

std::optional<PasswordReply> TerminalInteraction::askPassword(const PasswordRequest&) {
    // Without interaction nothing is read, so the caller must get the password another way.
    if (!interactive_)
        return std::nullopt;
    progress_.clearLine();
    put(err_, QStringLiteral("Heslo: "));
    std::string line;
    const bool ok = readHiddenLine(in_, line);
    // The newline stands in for the Enter that was typed with echo off.
    put(err_, QStringLiteral("\n"));
    if (!ok)
        return std::nullopt;
    PasswordReply reply;
    reply.password = QString::fromUtf8(line);
    return reply;
}

} // namespace vesk::cli
