#pragma once

#include "program/ProgramOptions.h"
#include "widgets/gui/DialogRunner.h"

#include <QList>
#include <QString>

#include <memory>

class QWidget;

namespace vesk {

class Clock;
class TMainForm;

namespace sim {
class SimAdapterSource;
}

// The window program as the command line starts it: the windows in their order (the main
// window and what it creates, the density rescale, then the rest), the audio library, the
// adapter sources, and the picture mode (--screenshots). Create it after the QApplication.
class Program {
public:
    // `runner` set: every modal dialog goes to it (tests); picture mode answers them unattended.
    Program(const ProgramOptions& options, Clock& clock, DialogRunner runner = {});
    // The main window goes first (its close flow has run), then the audio library.
    ~Program();

    TMainForm& mainForm() { return *main_; }
    // The simulated installation's adapters with --demo, else nullptr.
    QWidget* hardwareSettings_ = nullptr; // the configurator v2 settings window
    sim::SimAdapterSource* demo() const { return demo_; }

    // Shows the main window, fills the adapter list and runs the event loop.
    int exec();

    // Fills the windows with the demo installation where that makes sense (adapter chosen, list
    // searched, the RT37 window showing a unit), then saves every top-level window as
    // DIR/<objectName>.png. Boxes that come up meanwhile are answered with their escape button
    // and their text goes to stderr. False (and why, in *error) when a picture cannot be saved.
    bool takeScreenshots(const QString& directory, QString* error = nullptr);

private:
    void fillForScreenshots();

    ProgramOptions options_;
    std::unique_ptr<TMainForm> main_;
    sim::SimAdapterSource* demo_ = nullptr; // owned by the adapter catalog
};

} // namespace vesk
