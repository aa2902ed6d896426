// vesk-sim: serves a simulated installation's configurator (or USB RFID reader, or the USB port
// of one of its controllers) on a pty.

#include "sim/Ardel2015UsbPort.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/ArdelV1UsbPort.h"
#include "sim/Configurator.h"
#include "sim/Installation.h"
#include "sim/PtyServer.h"
#include "sim/UsbRfidReader.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

using namespace vesk::sim;

namespace {

// Lets the signal handler reach the running server; it is set before the handlers are installed
// and cleared once run returns.
PtyServer* g_server = nullptr;

// Does nothing but ask the server to stop; it is installed for SIGINT and SIGTERM.
void onSignal(int) {
    if (g_server)
        g_server->stop();
}

// Goes to stdout for --help and to stderr after a usage error.
void usage(FILE* out) {
    std::fputs("Usage: vesk-sim (--demo | --installation FILE) [options]\n"
               "Serves the simulated installation on a pseudo-terminal and prints its path.\n\n"
               "  --demo                 the built-in demo installation\n"
               "  --installation FILE    an installation file (see sim/README.md)\n"
               "  --print-demo           print the demo installation file and exit\n"
               "  --adapter configurator|rfid|ardel1|ardel2015   the device to serve (default\n"
               "                         configurator); ardel1: the USB port of the first version 1\n"
               "                         controller; ardel2015: that of the first Ardel 2015 with UsbPort=1\n"
               "  --paced BAUD           deliver output bytes at this line speed (57600: ~0.174 ms/byte)\n"
               "  --reply-poll 4|7|mix   the reply that tells the PC to poll\n"
               "  --hold-polls           a poll while an answer is awaited waits for it\n"
               "  --no-push-acks         do not forward unit acknowledgements after receipt 2\n"
               "  --fault FAULT           inject a fault, e.g. drop-answer:unit=5,count=2 (repeatable)\n"
               "  --pull-after MS        pull the adapter out after MS milliseconds (the pty hangs up)\n",
               out);
}

} // namespace

// Parses the options, builds the installation, applies the command-line overrides, picks the
// endpoint and serves it on a pty until stopped. Exit code 0 means success, 1 means loading or
// serving failed, and 2 means a usage error.
int main(int argc, char** argv) {
    QString installationPath;
    bool demo = false;
    QString adapter = QStringLiteral("configurator");
    int paced = 0;
    int pullAfter = -1;
    QString replyPoll;
    bool holdPolls = false, noPushAcks = false;
    QStringList faults;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument; a missing value exits with 2.
        const auto value = [&]() -> QString {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vesk-sim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return QString::fromLocal8Bit(argv[++i]);
        };
        // Parses and range-checks the value. For example, "--paced 100" exits with 2 because 100
        // is below 300.
        const auto number = [&](int min, int max) {
            bool ok = false;
            const QString v = value();
            const int n = v.toInt(&ok);
            if (!ok || n < min || n > max) {
                std::fprintf(stderr, "vesk-sim: %s needs a number %d..%d\n", a.c_str(), min, max);
                std::exit(2);
            }
            return n;
        };
        if (a == "--demo")
            demo = true;
        else if (a == "--installation")
            installationPath = value();
        else if (a == "--print-demo") {
            // Prints and exits at once, so options after it are never parsed.
            std::fputs(Installation::demoText().constData(), stdout);
            return 0;
        } else if (a == "--adapter")
            adapter = value();
        else if (a == "--paced")
            paced = number(300, 3'000'000);
        else if (a == "--reply-poll")
            replyPoll = value();
        else if (a == "--hold-polls")
            holdPolls = true;
        else if (a == "--no-push-acks")
            noPushAcks = true;
        else if (a == "--fault")
            faults << value();
        else if (a == "--pull-after")
            pullAfter = number(0, 24 * 3600 * 1000);
        else if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "vesk-sim: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }
    // Exactly one of --demo and --installation must be given; both or neither prints the usage and
    // exits with 2.
    if (demo == !installationPath.isEmpty()) {
        usage(stderr);
        return 2;
    }

    QString error;
    std::shared_ptr<Installation> installation(demo ? Installation::demo()
                                                    : Installation::load(installationPath, &error));
    if (!installation) {
        std::fprintf(stderr, "vesk-sim: %s\n", qPrintable(error));
        return 1;
    }
    // An empty --reply-poll keeps the installation's own setting. Bad values are reported only
    // after the installation has loaded.
    if (replyPoll == QLatin1String("4"))
        installation->behaviour.pollAgain = PollAgain::Four;
    else if (replyPoll == QLatin1String("7"))
        installation->behaviour.pollAgain = PollAgain::Seven;
    else if (replyPoll == QLatin1String("mix"))
        installation->behaviour.pollAgain = PollAgain::Mix;
    else if (!replyPoll.isEmpty()) {
        std::fprintf(stderr, "vesk-sim: --reply-poll takes 4, 7 or mix\n");
        return 2;
    }
    // These flags can only switch holdPolls on and pushAcks off; they never undo what the
    // installation file sets.
    installation->behaviour.holdPolls |= holdPolls;
    if (noPushAcks)
        installation->behaviour.pushAcks = false;
    // Faults are injected in command-line order, and the first one that fails ends the program
    // with 2.
    for (const QString& f : faults) {
        if (!installation->inject(f, &error)) {
            std::fprintf(stderr, "vesk-sim: %s\n", qPrintable(error));
            return 2;
        }
    }

    std::shared_ptr<SimEndpoint> device;
    if (adapter == QLatin1String("configurator"))
        device = std::make_shared<Configurator>(installation);
    else if (adapter == QLatin1String("rfid"))
        device = std::make_shared<UsbRfidReader>(installation);
    else if (adapter == QLatin1String("ardel1")) {
        // Only the first ArdelV1BusFirmware unit is used, because the !device test skips any later
        // ones.
        for (const auto& unit : installation->units())
            if (const auto* v1 = dynamic_cast<const ArdelV1BusFirmware*>(unit.get()); v1 && !device)
                device = std::make_shared<ArdelV1UsbPort>(v1->controller());
        if (!device) {
            std::fprintf(stderr, "vesk-sim: the installation has no version 1 controller (type 39)\n");
            return 2;
        }
    } else if (adapter == QLatin1String("ardel2015")) {
        if (installation->usbAttached.empty()) {
            std::fprintf(stderr, "vesk-sim: no Ardel 2015 controller in the installation has UsbPort=1\n");
            return 2;
        }
        // This is the aliasing constructor: the pointer aims at the first USB-attached controller
        // but shares ownership of the whole installation, which therefore outlives the port.
        device = std::make_shared<Ardel2015UsbPort>(
            std::shared_ptr<Ardel2015Controller>(installation, installation->usbAttached.front()));
    } else {
        std::fprintf(stderr, "vesk-sim: --adapter takes configurator, rfid, ardel1 or ardel2015\n");
        return 2;
    }
    // The controllers' ports run at 115200 Bd unless asked otherwise.
    const bool controllerPort = adapter == QLatin1String("ardel1") || adapter == QLatin1String("ardel2015");
    // Controller ports keep their own default rate unless --paced is given. The other devices take
    // paced as it is, 0 included.
    if (paced > 0 || !controllerPort)
        device->pacedBaud = paced;

    PtyServer server(device);
    if (!server.open(&error)) {
        std::fprintf(stderr, "vesk-sim: %s\n", qPrintable(error));
        return 1;
    }
    // The pull is scheduled relative to the system clock's current time; when it fires it sets
    // pulled on the device.
    if (pullAfter >= 0)
        device->post(vesk::SystemClock::instance().nowMs() + pullAfter, [device] { device->pulled = true; });

    g_server = &server;
    // The handler is installed with an empty mask and no flags.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // The pty path is printed and flushed before serving, so a caller reading stdout can open it
    // at once.
    std::printf("%s\n", qPrintable(server.slavePath()));
    std::fflush(stdout);

    // Blocks until the server stops, for example through a signal.
    const bool ok = server.run(&error);
    g_server = nullptr;
    if (!ok) {
        std::fprintf(stderr, "vesk-sim: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
