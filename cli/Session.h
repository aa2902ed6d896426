#pragma once

#include "session/DeviceContext.h"
#include "cli/Options.h"
#include "cli/TerminalInteraction.h"
#include "link/AdapterKinds.h"
#include "link/LinkTraceFile.h"

#include <memory>
#include <ostream>

namespace vesk::cli {

// Exit codes of veskctl.
enum ExitCode : int { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// Everything one veskctl run works with: the program state of the run (adapters, link, protocol,
// unit list, password, code table), the terminal, and the streams a command prints to.
class Session {
public:
    Session(const Options& options, Clock& clock, TerminalInteraction& ui, std::ostream& out,
            std::ostream& err);
    ~Session();

    const Options& options;
    Clock& clock;
    TerminalInteraction& ui;
    std::ostream& out;
    std::ostream& err;
    DeviceContext context;
    Link& link;
    Bus& bus;
    AdapterCatalog& catalog;
    DeviceSelection& devices;

    // False (with a message on err) when the trace file cannot be created.
    bool startTrace();
    // Fills the adapter list as the main window's timer does.
    void listAdapters();
    // Opens the adapter named by --adapter (without it the first one whose description begins
    // with `preferred`, else the first adapter) as choosing it in the window would; false when it
    // did not open. With --bluetooth (or --adapter bt:ADDRESS) it chooses "Bluetooth" and
    // connects to that controller.
    bool openAdapter(const QString& preferred = adapter::kConfiguratorPrefix);
    // The controller address given with --bluetooth or --adapter bt:ADDRESS; empty when none.
    QString bluetoothAddress() const;

    void print(const QString& text);      // one line on out
    void printError(const QString& text); // one line on err

    // The adapter --adapter names (else the first item starting with `preferred`, else the first)
    // in the listed items; -1 with `error` set when there is none.
    int chosenIndex(const QString& preferred, QString& error) const;

private:
    bool openBluetooth(const QString& address);

    std::unique_ptr<LinkTraceFile> trace_;
};

} // namespace vesk::cli
