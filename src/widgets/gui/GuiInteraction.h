#pragma once

#include "base/Interaction.h"
#include "widgets/gui/DialogRunner.h"

#include <QObject>
#include <QPointer>

#include <memory>

#include "widgets/gui/TProgressForm.h"
#include "widgets/gui/TVlastnostiForm.h"

class QMessageBox;
class QWidget;

namespace vesk {

class ProgressWindow;

// Interaction for the window program: message boxes, the credentials window as the password
// prompt, and TProgressForm as the progress window.
//
// Create it on the GUI thread once the main window exists, and give it that window: boxes and
// dialogs are placed over it and stay usable while it is disabled for an operation. Every call
// may come from the link thread: boxes, questions and the password prompt are then run on the
// GUI thread while the calling thread waits for the answer (so the GUI thread must never wait
// for the link thread itself, only keep its event loop running); progress calls do not wait,
// and Progress::shown() is read without any round trip.
class GuiInteraction : public QObject, public Interaction {
    Q_OBJECT

public:
    explicit GuiInteraction(QWidget* owner = nullptr, QObject* parent = nullptr);
    ~GuiInteraction() override;

    // Runs every box and dialog (the program: exec()). Tests answer them here.
    void setDialogRunner(DialogRunner runner);

    // The windows themselves, for GUI-thread code (the main window's "Přístup" uses
    // askPassword instead). The progress window exists while the owner does.
    TProgressForm& progressForm();
    TVlastnostiForm& credentialsForm();

    void message(MessageKind kind, const QString& text, const QString& title = {}) override;
    Answer ask(const QString& text, Buttons buttons, MessageKind kind = MessageKind::Warning) override;
    std::optional<PasswordReply> askPassword(const PasswordRequest& request) override;
    Progress& progress() override;

    void infoTextChanged(const QString& text) override { emit infoTextUpdated(text); }
    void accessLevelChanged(int level) override { emit accessLevelUpdated(level); }
    void unitListChanged() override { emit unitListUpdated(); }

    // Titles of boxes whose caller gives none.
    static QString defaultTitle(MessageKind kind);
    static QString questionTitle();

signals:
    // Mirrors of core state for the main window; delivered on the GUI thread.
    void infoTextUpdated(const QString& text);
    void accessLevelUpdated(int level);
    void unitListUpdated();

private:
    template <typename F> void onGuiThreadAndWait(F&& work);
    void prepareBox(QMessageBox& box) const;

    QPointer<QWidget> owner_;
    DialogRunner runner_;
    // Parented to the owner, which may delete them first when the program closes.
    QPointer<TProgressForm> progressForm_;
    std::unique_ptr<ProgressWindow> progress_;
    QPointer<TVlastnostiForm> credentialsForm_;
};

// The answer a box gives for the button that was clicked (or for Esc / closing it).
Answer answerForButton(int standardButton, Buttons buttons);

} // namespace vesk
