/*
 * Checks GuiInteraction, which shows message boxes, questions, a password form and a progress
 * window on behalf of code that may run on another thread. A DialogRunner passed to
 * setDialogRunner stands in for modal execution: BoxAnswerer records each box and answers it from
 * a script. runOnWorker runs the calling code on a separate QThread while the GUI thread's event
 * loop handles the work it hands over. The remaining checks cover button sets and their Esc
 * answers, titles and icons, progress driven from a worker and stopped from the form, second-gauge
 * placement, and use after the owner is deleted.
 */
#include "widgets/gui/GuiInteraction.h"

#include "widgets/gui/ProgressWindow.h"
#include "widgets/gui/SecondaryWindow.h"
#include "widgets/gui/TProgressForm.h"
#include "widgets/gui/TVlastnostiForm.h"
#include "widgets/gui/TGauge.h"

#include "support/QtPrint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace vesk {
namespace {

// Snapshot of a box as it is being run. onGuiThread and enabled show where it ran and whether it
// could be used while its owner was disabled.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QList<QMessageBox::StandardButton> buttons;
    QStringList buttonTexts;
    bool onGuiThread;
    bool enabled;
};

// Answers every message box with the next scripted button (Esc when the script is empty) and
// records what it saw.
struct BoxAnswerer {
    std::vector<SeenBox> seen;
    std::deque<QMessageBox::StandardButton> script;
    // When set, fills in and confirms the credentials form; otherwise that form is rejected. That
    // form is never added to seen.
    std::function<void(TVlastnostiForm&)> credentials;

    // The returned runner captures this, so the answerer must outlive every call that shows a
    // dialog.
    DialogRunner runner() {
        return [this](QDialog& dialog) {
            if (auto* form = qobject_cast<TVlastnostiForm*>(&dialog)) {
                if (credentials)
                    credentials(*form);
                else
                    form->reject();
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr);
            SeenBox s{box->windowTitle(),
                      box->text(),
                      box->icon(),
                      {},
                      {},
                      QThread::currentThread() == qApp->thread(),
                      box->isEnabled()};
            for (QAbstractButton* b : box->buttons()) {
                s.buttons << box->standardButton(b);
                s.buttonTexts << b->text();
            }
            seen.push_back(s);
            if (script.empty()) {
                box->reject(); // Esc
                return;
            }
            // The scripted button must be one that the box shows, otherwise button() has nothing
            // to click.
            box->button(script.front())->click();
            script.pop_front();
        };
    }
};

// Runs `body` on a thread of its own while this thread keeps its event loop going, as the
// window program does while the link thread works.
void runOnWorker(const std::function<void()>& body) {
    // The worker blocks on the GUI thread while the local loop processes events, until finished or
    // the 20 s cap quits the loop. wait(1000) then fails the test if the thread never ended.
    std::unique_ptr<QThread> worker(QThread::create(body));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    ASSERT_TRUE(worker->wait(1000)) << "worker did not finish";
}

TEST(GuiInteraction, QuestionsHaveTheirButtonsAndAnswers) {
    GuiInteraction gui;
    BoxAnswerer answerer;
    gui.setDialogRunner(answerer.runner());
    using B = QMessageBox;
    struct Case {
        Buttons buttons;
        QList<B::StandardButton> shown;
        // With NoButton nothing is scripted, so the runner rejects the box and the Esc mapping is
        // checked: Abort for AbortRetry and YesNoAbort, No for YesNo, Cancel for OkCancel.
        B::StandardButton click; // NoButton: Esc
        Answer expected;
    } cases[] = {
        {Buttons::AbortRetry, {B::Retry, B::Abort}, B::Retry, Answer::Retry},
        {Buttons::AbortRetry, {B::Retry, B::Abort}, B::NoButton, Answer::Abort},
        {Buttons::YesNoAbort, {B::Yes, B::No, B::Abort}, B::No, Answer::No},
        {Buttons::YesNoAbort, {B::Yes, B::No, B::Abort}, B::Abort, Answer::Abort},
        {Buttons::YesNoAbort, {B::Yes, B::No, B::Abort}, B::NoButton, Answer::Abort},
        {Buttons::YesNo, {B::Yes, B::No}, B::Yes, Answer::Yes},
        {Buttons::YesNo, {B::Yes, B::No}, B::NoButton, Answer::No},
        {Buttons::OkCancel, {B::Ok, B::Cancel}, B::NoButton, Answer::Cancel},
        {Buttons::Ok, {B::Ok}, B::Ok, Answer::Ok},
    };
    for (const auto& c : cases) {
        answerer.seen.clear();
        if (c.click != B::NoButton)
            answerer.script.push_back(c.click);
        EXPECT_EQ(gui.ask("Chyba při zápisu karet. Opakovat", c.buttons), c.expected);
        ASSERT_EQ(answerer.seen.size(), 1u);
        QList<B::StandardButton> shown = answerer.seen[0].buttons;
        // Both lists are sorted so that only the set of buttons is compared, not their order.
        std::sort(shown.begin(), shown.end());
        QList<B::StandardButton> expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(answerer.seen[0].text, QStringLiteral("Chyba při zápisu karet. Opakovat"));
    }

    answerer.seen.clear();
    gui.ask("Ukončit přístup?", Buttons::YesNoAbort, MessageKind::Information);
    // Even with the Information kind, a question gets the Question icon and the title Potvrzení.
    // The button texts are Czech, with & accelerators.
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Question);
    EXPECT_EQ(answerer.seen[0].title, QStringLiteral("Potvrzení"));
    QStringList texts = answerer.seen[0].buttonTexts;
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"&Ano", "&Ne", "&Přerušit"}));
}

TEST(GuiInteraction, MessagesAndTheirTitles) {
    GuiInteraction gui;
    BoxAnswerer answerer;
    gui.setDialogRunner(answerer.runner());
    gui.showError("Chyba při načítání dat z EEPROM");
    gui.showInfo("Hotovo");
    gui.message(MessageKind::Error, "Neplatná data", "Chyba");
    gui.message(MessageKind::Error, "Neuložena položka:X", "Chyba programátora");
    ASSERT_EQ(answerer.seen.size(), 4u);
    // showError gives the title Chyba, a Critical icon and a single Ok button. showInfo gives
    // Informace. message uses the title it is given.
    EXPECT_EQ(answerer.seen[0].title, QStringLiteral("Chyba"));
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(answerer.seen[0].buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    EXPECT_EQ(answerer.seen[1].title, QStringLiteral("Informace"));
    EXPECT_EQ(answerer.seen[1].icon, QMessageBox::Information);
    EXPECT_EQ(answerer.seen[2].title, QStringLiteral("Chyba"));
    EXPECT_EQ(answerer.seen[3].title, QStringLiteral("Chyba programátora"));
}

TEST(GuiInteraction, CallsFromTheLinkThreadRunOnTheGuiThread) {
    QWidget owner;
    // The owner is disabled as during an operation, yet every box must still be enabled.
    owner.setEnabled(false); // the window that started the operation
    GuiInteraction gui(&owner);
    BoxAnswerer answerer;
    answerer.script = {QMessageBox::Retry};
    answerer.credentials = [](TVlastnostiForm& form) {
        form.findChild<QLineEdit*>("HesloEdit")->setText("tajne");
        form.findChild<QPushButton*>("OKBtn")->click();
    };
    gui.setDialogRunner(answerer.runner());

    Answer answer = Answer::Ok;
    std::optional<PasswordReply> reply;
    bool onWorker = false;
    runOnWorker([&] {
        onWorker = QThread::currentThread() != qApp->thread();
        // Each call blocks the worker until the GUI thread has answered. The first box takes the
        // scripted Retry, and the second finds the script empty and is rejected.
        answer = gui.ask("Chyba při zápisu EEPROM. Opakovat", Buttons::AbortRetry);
        gui.showError("Chyba při inicializaci konfiguračního režimu");
        reply = gui.askPassword({QStringLiteral("tamprel"), false});
    });
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(answer, Answer::Retry);
    // Two entries, because the password form goes to the credentials callback and is not recorded.
    ASSERT_EQ(answerer.seen.size(), 2u);
    for (const SeenBox& box : answerer.seen) {
        EXPECT_TRUE(box.onGuiThread);
        EXPECT_TRUE(box.enabled);
    }
    EXPECT_EQ(answerer.seen[1].text, QStringLiteral("Chyba při inicializaci konfiguračního režimu"));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->password, QStringLiteral("tajne"));
    // The password comes from the text typed into HesloEdit. No code table is returned.
    EXPECT_FALSE(reply->codeTable.has_value());
}

TEST(GuiInteraction, ProgressFromTheLinkThreadStopsOnStop) {
    QWidget owner;
    owner.setEnabled(false);
    GuiInteraction gui(&owner);
    Progress& progress = gui.progress();
    TProgressForm& form = gui.progressForm();

    // The Stop button is pressed from the GUI thread once the loop has made some progress.
    QTimer stopper;
    // Polls every millisecond on the GUI thread and clicks Stop (BitBtn1) once the main gauge
    // reaches 10, then stops polling.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (form.isVisible() && form.gauge(Gauge::Main)->progress() >= 10) {
            EXPECT_TRUE(form.findChild<QPushButton*>("BitBtn1")->isEnabled());
            form.findChild<QPushButton*>("BitBtn1")->click();
            stopper.stop();
        }
    });
    stopper.start(1);

    int blocks = 0;
    bool shownAtOnce = false;
    bool hiddenAtOnce = false;
    runOnWorker([&] {
        progress.setCaption(QStringLiteral("Čtu EEPROM"));
        progress.setSecondVisible(false);
        progress.setMaximum(progress.loopGauge(), 1000000);
        progress.show();
        // shown() reports the new state right after show and hide are called from the worker,
        // without waiting for the GUI thread.
        shownAtOnce = progress.shown();
        // The Stop click is what ends the loop, well before the 1,000,000-block limit.
        while (progress.shown() && blocks < 1000000) {
            progress.setPosition(progress.loopGauge(), ++blocks);
            QThread::usleep(200);
        }
        progress.show();
        progress.hide();
        hiddenAtOnce = !progress.shown();
    });
    EXPECT_TRUE(shownAtOnce);
    EXPECT_TRUE(hiddenAtOnce);
    EXPECT_GE(blocks, 10);
    EXPECT_LT(blocks, 1000000);
    // Runs the pending events so the form's state is up to date before it is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Čtu EEPROM"));
    EXPECT_EQ(form.gauge(Gauge::Main)->maxValue(), 1000000);
    // The gauge holds the worker's last setPosition value.
    EXPECT_EQ(form.gauge(Gauge::Main)->progress(), blocks);
    EXPECT_EQ(progress.position(Gauge::Main), blocks);
}

TEST(GuiInteraction, SecondGaugeAndPlacement) {
    QWidget main;
    main.move(100, 50);
    setMainWindow(&main);
    GuiInteraction gui(&main);
    Progress& progress = gui.progress();
    EXPECT_FALSE(progress.secondVisible());
    EXPECT_EQ(progress.loopGauge(), Gauge::Main);
    progress.setSecondVisible(true);
    progress.setMaximum(Gauge::Second, 480);
    progress.setPosition(Gauge::Second, 32);
    // Once the second gauge is visible, the loop gauge becomes Second.
    EXPECT_EQ(progress.loopGauge(), Gauge::Second);
    progress.show();
    TProgressForm& form = gui.progressForm();
    EXPECT_TRUE(form.gauge(Gauge::Second)->isVisible());
    EXPECT_EQ(form.gauge(Gauge::Second)->progress(), 32);
    EXPECT_EQ(form.gauge(Gauge::Second)->maxValue(), 480);
    // Design position 160, 200 from the main window's corner.
    EXPECT_EQ(form.pos(), QPoint(260, 250));
    progress.hide();
    EXPECT_FALSE(form.isVisible());
    // Clears the main window set above so that later tests start without one.
    setMainWindow(nullptr);
}

TEST(GuiInteraction, OutlivesItsOwner) {
    auto owner = std::make_unique<QWidget>();
    GuiInteraction gui(owner.get());
    // Creates the credentials form now, so it exists to be deleted together with the owner.
    gui.credentialsForm();
    owner.reset(); // deletes the progress and credentials windows with it
    Progress& progress = gui.progress();
    progress.show();
    progress.setPosition(Gauge::Main, 5);
    // After the owner's deletion, progress calls still work and still report their state.
    EXPECT_TRUE(progress.shown());
    EXPECT_EQ(progress.position(Gauge::Main), 5);
    progress.hide();
}

} // namespace
} // namespace vesk
