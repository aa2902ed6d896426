/*
 * Builds the state of one command-line run around a DeviceContext and opens its adapter the way
 * the main window would. The constructor registers the adapter sources in the catalog, picks the
 * demo or system Bluetooth stack, and sends configurator line checks to stderr. A command may call
 * startTrace to attach a trace file to the link, then openAdapter, which lists the adapters and
 * either connects to a Bluetooth address or selects an item found by chosenIndex. print and
 * printError each write one flushed UTF-8 line, and the destructor detaches the trace from the
 * link.
 */
#include "cli/Session.h"

#include "base/NumberText.h"
#include "configurator/ConfiguratorV2Line.h"
#include "link/AdapterKinds.h"
#include "link/BluetoothAddress.h"
#include "link/FtdiAdapterSource.h"
#include "link/SerialAdapterSources.h"
#include "link/SystemBluetooth.h"
#include "sim/Demo.h"

namespace vesk::cli {

// link, bus, catalog and devices are references into context, so they rely on context being
// declared before them in the class; members are initialised in declaration order, not in the
// order of this list.
Session::Session(const Options& opts, Clock& clk, TerminalInteraction& terminal, std::ostream& o,
                 std::ostream& e)
    : options(opts), clock(clk), ui(terminal), out(o), err(e), context(clk, terminal), link(context.link),
      bus(context.bus), catalog(context.catalog), devices(context.devices) {
    catalog.addSource(std::make_unique<FtdiTtyAdapterSource>(options.sysRoot, options.devRoot));
    catalog.addSource(MakeLibftdiAdapterSource(options.sysRoot));
    // User-given ports are only listed when --ports supplied at least one.
    if (!options.ports.empty())
        catalog.addSource(std::make_unique<UserPortSource>(options.ports, options.sysRoot));
    if (options.demo)
        catalog.addSource(sim::makeDemoAdapterSource(clock));
    // The demo's radio reaches the same simulated controllers as its adapters.
    context.setBluetoothStack(options.demo ? sim::makeDemoBluetooth(clock)
                                           : MakeSystemBluetoothStack(options.sysRoot));
    // One listing, not a watch: nothing is being enumerated that the list should wait for.
    devices.setSettlingWait(false);
    // No window to offer: a configurator whose line setting is off gets a remark instead.
    InstallConfiguratorV2Check(context, [this](Bus&, const ConfiguratorLineCheck& check) {
        // A failed line check prints a remark on stderr and does not stop the command.
        printError(ConfiguratorLineCheckText(check));
    });
}

Session::~Session() {
    // The trace file goes before the context; the link must not write to it any more.
    link.close();
    // trace_ is declared after context, so it is destroyed first; clearing the pointer here leaves
    // the link holding none.
    link.setTrace(nullptr);
}

void Session::print(const QString& text) {
    // Message-box CR LF becomes LF, and the stream is flushed so that stdout and stderr lines
    // appear in the order they were printed.
    const QByteArray utf8 = (TerminalText(text) + QLatin1Char('\n')).toUtf8();
    out.write(utf8.constData(), utf8.size());
    out.flush();
}

// Same formatting as print, but on the error stream.
void Session::printError(const QString& text) {
    const QByteArray utf8 = (TerminalText(text) + QLatin1Char('\n')).toUtf8();
    err.write(utf8.constData(), utf8.size());
    err.flush();
}

bool Session::startTrace() {
    // With no trace requested there is nothing to open, which counts as success.
    if (options.tracePath.isEmpty())
        return true;
    // --trace-unmasked switches masking off entirely; otherwise secrets are masked in the file.
    const trace::Masking masking = options.traceUnmasked ? trace::Masking::Nothing : trace::Masking::Secrets;
    trace_ = std::make_unique<LinkTraceFile>(options.tracePath, link, masking);
    if (!trace_->isOpen()) {
        printError(
            QStringLiteral("Soubor %1 nelze vytvořit: %2").arg(options.tracePath, trace_->errorString()));
        // The unopened file is dropped, so the link is never given a trace that cannot be written.
        trace_.reset();
        return false;
    }
    if (options.traceUnmasked)
        printError(QStringLiteral("Varování: stopa %1 obsahuje hesla, klíče a šifrovací tabulky v čitelné "
                                  "podobě. Nikomu ji nedávejte a po použití ji smažte.")
                       .arg(options.tracePath));
    // The link is attached only after the file opened and any warning was printed.
    link.setTrace(trace_.get());
    return true;
}

void Session::listAdapters() {
    devices.DeviceListTimerTimer();
}

// An exact item name wins over a number: with items "A","B", --adapter "B" gives 1, "1" gives 1 by
// index, and "2" is out of range and sets the error.
int Session::chosenIndex(const QString& preferred, QString& error) const {
    const QStringList& items = devices.items();
    if (items.isEmpty()) {
        error = QStringLiteral("Není připojen žádný adaptér");
        return -1;
    }
    const QString& wanted = options.adapter;
    // Without --adapter, the first description beginning with preferred is chosen, falling back to
    // item 0.
    if (wanted.isEmpty()) {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i].startsWith(preferred))
                return static_cast<int>(i);
        return 0;
    }
    if (const qsizetype i = items.indexOf(wanted); i >= 0)
        return static_cast<int>(i);
    // The number must lie in 0..size-1; with three items "2" selects the third and "3" fails.
    if (const std::optional<int> index = parseInt(wanted, 0, static_cast<int>(items.size()) - 1))
        return *index;
    error = QStringLiteral("Adaptér %1 není v seznamu").arg(wanted);
    return -1;
}

QString Session::bluetoothAddress() const {
    // --bluetooth takes precedence and is returned as typed; only the bt: form is normalised.
    if (!options.bluetooth.isEmpty())
        return options.bluetooth;
    const QString prefix = QStringLiteral("bt:");
    if (options.adapter.startsWith(prefix))
        return NormalizeBluetoothAddress(options.adapter.mid(prefix.size()));
    return {};
}

bool Session::openBluetooth(const QString& address) {
    // The address is validated before anything is selected, so a malformed address leaves the
    // current adapter untouched.
    if (!ParseBluetoothAddress(address)) {
        printError(QStringLiteral("Adresa %1 není adresa zařízení bluetooth").arg(address));
        return false;
    }
    const qsizetype index = devices.items().indexOf(adapter::kBluetoothItem);
    if (index < 0) {
        printError(QStringLiteral("Bluetooth není k dispozici (rádio nenalezeno)"));
        return false;
    }
    // Selecting the Bluetooth item is what switches the link; the kind check below catches a
    // selection that did not take effect.
    devices.DeviceSelectChange(static_cast<int>(index));
    if (link.adapterKind() != AdapterBluetooth) {
        printError(QStringLiteral("Bluetooth není k dispozici (rádio nenalezeno)"));
        return false;
    }
    // The address is given, so no inquiry is needed to find the device first.
    BluetoothLink& bt = context.bluetooth;
    if (!bt.createBinding(address, 1))
        return false;
    if (!bt.connect()) {
        printError(QStringLiteral("%1: %2").arg(address, bt.binding() ? bt.binding()->error() : QString()));
        return false;
    }
    return true;
}

bool Session::openAdapter(const QString& preferred) {
    // The list must be filled before chosenIndex or the Bluetooth lookup can find anything in it.
    listAdapters();
    if (const QString address = bluetoothAddress(); !address.isEmpty())
        return openBluetooth(address);
    QString error;
    const int index = chosenIndex(preferred, error);
    if (index < 0) {
        printError(error);
        return false;
    }
    devices.DeviceSelectChange(index);
    // The note from opening is printed even when the open succeeded.
    if (!devices.openNote().isEmpty())
        printError(devices.openNote());
    // "Bluetooth" without an address opens no socket yet: its search connects to each device.
    if (link.adapterKind() == AdapterBluetooth)
        return true;
    // Any other kind succeeds only if an adapter was actually selected and its link is open.
    return link.adapterKind() != AdapterNone && link.isOpen();
}

} // namespace vesk::cli
