/*
 * Implements the window program's Interaction by running message boxes, a password input dialog or
 * the credentials window through the replaceable runner_. Each call goes through
 * onGuiThreadAndWait, so a caller on another thread blocks until the GUI thread has shown the
 * dialog and read its result. The anonymous-namespace helpers map MessageKind and Buttons to Qt
 * icons and buttons, rename the buttons in Czech and choose the answer for Esc or closing.
 * Progress goes to a ProgressWindow over a TProgressForm made in the constructor, while the
 * credentials window is only made on first use.
 */
#include "widgets/gui/GuiInteraction.h"

#include "widgets/gui/ProgressWindow.h"
#include "widgets/gui/TProgressForm.h"
#include "widgets/gui/TVlastnostiForm.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

namespace vesk {

namespace {

QMessageBox::Icon iconFor(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Each Buttons value maps to its Qt button set; an unlisted value still gets an Ok button, so a
// box is never shown without one.
QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::YesNoAbort:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort;
    case Buttons::AbortRetry:
        return QMessageBox::Abort | QMessageBox::Retry;
    case Buttons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// Esc or closing the box: the answer that changes nothing.
Answer escapeAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::YesNoAbort:
    case Buttons::AbortRetry:
    case Buttons::AbortRetryIgnore:
        return Answer::Abort;
    }
    return Answer::Cancel;
}

// Derived from escapeAnswer so that Esc and answerForButton's fallback agree; for each listed
// Buttons value the chosen button is one that standardButtons puts on the box (YesNoAbort gives
// Abort, YesNo gives No).
QMessageBox::StandardButton escapeButton(Buttons buttons) {
    switch (escapeAnswer(buttons)) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Abort:
        return QMessageBox::Abort;
    default:
        return QMessageBox::Cancel;
    }
}

// button() gives null for a button the box lacks, so only buttons present are renamed; '&' marks
// the Alt accelerator letter.
void setCzechButtonTexts(QMessageBox& box) {
    static const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } texts[] = {
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "Zrušit"},
        {QMessageBox::Yes, "&Ano"},
        {QMessageBox::No, "&Ne"},
        {QMessageBox::Abort, "&Přerušit"},
        {QMessageBox::Retry, "&Opakovat"},
        {QMessageBox::Ignore, "&Ignorovat"},
    };
    for (const auto& t : texts)
        if (QAbstractButton* b = box.button(t.button))
            b->setText(QString::fromUtf8(t.text));
}

// Without a clicked button the box's result() is used instead; a value that is no known button
// ends in escapeAnswer through answerForButton.
int clickedStandardButton(QMessageBox& box) {
    if (QAbstractButton* clicked = box.clickedButton())
        return box.standardButton(clicked);
    return box.result();
}

} // namespace

// Known standard buttons map one to one; any other value falls back to the escape answer, so with
// YesNo an unknown value 0 gives No.
Answer answerForButton(int standardButton, Buttons buttons) {
    switch (standardButton) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Abort:
        return Answer::Abort;
    case QMessageBox::Retry:
        return Answer::Retry;
    case QMessageBox::Ignore:
        return Answer::Ignore;
    default:
        return escapeAnswer(buttons);
    }
}

// progressForm_ is declared before progress_, so the form exists when the ProgressWindow wraps it.
GuiInteraction::GuiInteraction(QWidget* owner, QObject* parent)
    : QObject(parent), owner_(owner), runner_(execDialogRunner()), progressForm_(new TProgressForm(owner)),
      progress_(std::make_unique<ProgressWindow>(*progressForm_)) {}

// progress_ goes first because it holds the form; data() is null for a form the owner already
// deleted, and deleting null does nothing.
GuiInteraction::~GuiInteraction() {
    progress_.reset();
    delete progressForm_.data();
    delete credentialsForm_.data();
}

// An existing credentials window is switched now; one made later gets runner_ in
// credentialsForm().
void GuiInteraction::setDialogRunner(DialogRunner runner) {
    runner_ = std::move(runner);
    if (credentialsForm_)
        credentialsForm_->setDialogRunner(runner_);
}

TProgressForm& GuiInteraction::progressForm() {
    return *progressForm_;
}

TVlastnostiForm& GuiInteraction::credentialsForm() {
    // The QPointer turns null if the owner deleted the window, so a new one is made on the next
    // call.
    if (!credentialsForm_) {
        credentialsForm_ = new TVlastnostiForm(owner_);
        credentialsForm_->setDialogRunner(runner_);
    }
    return *credentialsForm_;
}

Progress& GuiInteraction::progress() {
    return *progress_;
}

QString GuiInteraction::defaultTitle(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("Informace");
    case MessageKind::Warning:
        return QStringLiteral("Varování");
    case MessageKind::Error:
        return QStringLiteral("Chyba");
    }
    return {};
}

QString GuiInteraction::questionTitle() {
    return QStringLiteral("Potvrzení");
}

// thread() is the thread this object lives on. The lambdas capture by reference, which holds
// because BlockingQueuedConnection keeps the caller waiting until work returns.
template <typename F> void GuiInteraction::onGuiThreadAndWait(F&& work) {
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(work), Qt::BlockingQueuedConnection);
}

void GuiInteraction::prepareBox(QMessageBox& box) const {
    setCzechButtonTexts(box);
    // The owner may be disabled while an operation runs; the box must still take the answer.
    box.setEnabled(true);
}

void GuiInteraction::message(MessageKind kind, const QString& text, const QString& title) {
    onGuiThreadAndWait([&] {
        QMessageBox box(iconFor(kind), title.isEmpty() ? defaultTitle(kind) : title, text, QMessageBox::Ok,
                        owner_);
        // Esc closes an information box as if OK were pressed.
        box.setEscapeButton(QMessageBox::Ok);
        prepareBox(box);
        runner_(box);
    });
}

Answer GuiInteraction::ask(const QString& text, Buttons buttons, MessageKind kind) {
    // Preset so the answer is the Esc answer if nothing sets it.
    Answer answer = escapeAnswer(buttons);
    onGuiThreadAndWait([&] {
        // Information is shown as a question, with its own title, instead of an information box.
        const bool question = kind == MessageKind::Information;
        QMessageBox box(question ? QMessageBox::Question : iconFor(kind),
                        question ? questionTitle() : defaultTitle(kind), text, standardButtons(buttons),
                        owner_);
        box.setEscapeButton(escapeButton(buttons));
        prepareBox(box);
        runner_(box);
        answer = answerForButton(clickedStandardButton(box), buttons);
    });
    return answer;
}

std::optional<PasswordReply> GuiInteraction::askPassword(const PasswordRequest& request) {
    std::optional<PasswordReply> reply;
    onGuiThreadAndWait([&] {
        // Any title or prompt selects the plain password dialog; only a request with both empty
        // uses the credentials window.
        if (!request.title.isEmpty() || !request.prompt.isEmpty()) {
            // A plain question for a password, not the credentials window.
            QInputDialog dialog(owner_);
            dialog.setWindowTitle(request.title);
            dialog.setLabelText(request.prompt);
            dialog.setTextEchoMode(QLineEdit::Password);
            dialog.setTextValue(request.password);
            runner_(dialog);
            if (dialog.result() == QDialog::Accepted)
                reply = PasswordReply{dialog.textValue(), std::nullopt};
            return;
        }
        TVlastnostiForm& form = credentialsForm();
        form.prepare(request);
        // As in prepareBox: the window must take input while the owner is disabled.
        form.setEnabled(true);
        runner_(form);
        if (form.result() != QDialog::Accepted)
            return;
        reply = PasswordReply{form.password(), std::nullopt};
        const CodeTableImport& import = form.codeTableImport();
        // A loaded code table comes with the password, with any notice as a warning; any other
        // status gives no table, and a non-empty problem is shown as an error. message() nests
        // onGuiThreadAndWait, which runs directly since this already runs on the GUI thread.
        if (import.status == CodeTableImport::Status::Loaded) {
            if (const QString notice = codeTableImportNotice(import, form.codeTablePath()); !notice.isEmpty())
                message(MessageKind::Warning, notice);
            reply->codeTable = import.table;
        } else if (const QString problem = codeTableImportMessage(import, form.codeTablePath());
                 !problem.isEmpty())
            message(MessageKind::Error, problem);
    });
    return reply;
}

} // namespace vesk
