// Reads a 64 KiB FLASH image from a simulated unit through vesk-sim on a pty, the configurator
// line paced at 57600 Bd, with the program's own link (SerialTransport, Link, Bus) and FLASH block
// loop. Prints wall time against the time the bytes need on the wire and the CPU time this
// process spent, most of it waiting for answers.
//
//   bench_FlashReadOverPty [--sim PATH] [--kib N] [--block N[,N...]] [--baud N] [--trace FILE]
//
// vesk-sim runs as a child process, so the CPU time measured here is the program's alone.

#include "session/BlockTransfer.h"
#include "base/Interaction.h"
#include "link/AdapterKinds.h"
#include "link/Bus.h"
#include "link/Link.h"
#include "link/LinkTraceFile.h"
#include "link/SerialTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace vesk;

constexpr int kUnit = 7;
constexpr uint8_t kFill = 0x5A;
// The simulated bus behind the configurator: each block is a request (N = 10) and an answer
// (N = 10 + block) on the line, and the unit's turnaround between them.
constexpr int kBusBaud = 38400;
constexpr int kTurnaroundMs = 2;

// The least a block can take when nothing overlaps: the bytes on the PC line plus the two
// messages on the bus and the unit's turnaround.
double sequentialBoundS(double wireS, int bytes, int block) {
    const int blocks = (bytes + block - 1) / block;
    const double busS = (10.0 + 10.0 + block) * 10.0 / kBusBaud + kTurnaroundMs / 1000.0;
    return wireS + blocks * busS;
}

// Counts every byte that crosses the line in either direction.
class CountingTransport final : public Transport {
public:
    explicit CountingTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    FtStatus configure(const LineSettings& s) override { return inner_->configure(s); }
    FtStatus write(std::span<const uint8_t> data, size_t& sent) override {
        const FtStatus st = inner_->write(data, sent);
        written += sent;
        return st;
    }
    FtStatus read(std::span<uint8_t> data, size_t& got) override {
        const FtStatus st = inner_->read(data, got);
        received += got;
        return st;
    }
    FtStatus queueStatus(size_t& rx, size_t& tx) override { return inner_->queueStatus(rx, tx); }
    FtStatus purge(bool rx, bool tx) override { return inner_->purge(rx, tx); }
    bool waitReadable(int timeoutMs) override { return inner_->waitReadable(timeoutMs); }
    FtStatus close() override { return inner_->close(); }

    uint64_t written = 0;
    uint64_t received = 0;

private:
    std::unique_ptr<Transport> inner_;
};

// Nobody to ask: the read must not stop for questions, and the progress "window" stays shown.
class QuietInteraction final : public Interaction {
    class QuietProgress final : public Progress {
    public:
        void show() override {}
        void hide() override {}
        bool shown() const override { return true; }
        void setCaption(const QString&) override {}
        void setSecondVisible(bool) override {}
        bool secondVisible() const override { return false; }
        void setMaximum(Gauge, int) override {}
        void setPosition(Gauge, int) override {}
        int position(Gauge) const override { return 0; }
    };

public:
    void message(MessageKind, const QString& text, const QString&) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    Answer ask(const QString&, Buttons, MessageKind) override { return Answer::Abort; }
    std::optional<PasswordReply> askPassword(const PasswordRequest&) override { return std::nullopt; }
    Progress& progress() override { return progress_; }

private:
    QuietProgress progress_;
};

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

// A configurator v2 and one reader whose FLASH holds `kib` KiB; no password, so EnterConfig
// suffices for the memory commands.
QByteArray installationText(int kib) {
    return QStringLiteral("[Installation]\n"
                          "ReplyPoll=7\n"
                          "BusBaud=%4\n"
                          "UnitTurnaroundMs=%5\n"
                          "[Configurator]\n"
                          "Hardware=2\n"
                          "[Unit Flash]\n"
                          "ID=%1\n"
                          "Type=57\n"
                          "Password=\n"
                          "FLASHSize=%2\n"
                          "FLASHFill=0x%3\n")
        .arg(kUnit)
        .arg(kib * 1024)
        .arg(kFill, 2, 16, QLatin1Char('0'))
        .arg(kBusBaud)
        .arg(kTurnaroundMs)
        .toUtf8();
}

struct Run {
    bool ok = false;
    double wallS = 0;
    double cpuS = 0;
    uint64_t written = 0;
    uint64_t received = 0;
};

Run readImage(const QString& ptyPath, int bytes, int block, int baud, const QString& tracePath) {
    Run run;
    auto serial = std::make_unique<SerialTransport>(ptyPath);
    if (serial->status() != FtStatus::Ok) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(ptyPath));
        return run;
    }
    auto counting = std::make_unique<CountingTransport>(std::move(serial));
    CountingTransport* counter = counting.get();
    std::unique_ptr<LinkTraceFile> trace; // outlives the link, which may still trace when it closes
    Link link(SystemClock::instance());
    link.attach(std::move(counting));
    LineSettings line = LineSettingsForKind(AdapterConfigurator);
    line.baud = baud;
    link.configure(line);
    link.setAdapterKind(AdapterConfigurator);
    if (!tracePath.isEmpty()) {
        trace = std::make_unique<LinkTraceFile>(tracePath + QStringLiteral(".%1").arg(block), link);
        link.setTrace(trace.get());
    }
    QuietInteraction ui;
    Bus bus(link, ui);
    if (!bus.ResetConfigurator() || !bus.SetConfiguratorId(bus::kPcAddress) ||
        bus.EnterConfig(kUnit) != BusOk) {
        std::fprintf(stderr, "the simulated unit does not answer\n");
        return run;
    }
    counter->written = counter->received = 0;

    std::vector<uint8_t> image(static_cast<size_t>(bytes));
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    run.ok = ReadFlashBlocks(bus, bus::kPcAddress, kUnit, image, block, 0);
    const auto t1 = std::chrono::steady_clock::now();
    run.cpuS = cpuSeconds() - cpu0;
    run.wallS = std::chrono::duration<double>(t1 - t0).count();
    run.written = counter->written;
    run.received = counter->received;
    for (uint8_t b : image)
        if (b != kFill) {
            std::fprintf(stderr, "image differs from the unit's FLASH\n");
            run.ok = false;
            break;
        }
    return run;
}

QString defaultSimPath() {
    const QDir here(QCoreApplication::applicationDirPath());
    return QFileInfo(here.filePath(QStringLiteral("../sim/vesk-sim"))).absoluteFilePath();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString simPath = defaultSimPath();
    int kib = 64;
    int baud = 57600;
    QList<int> blocks{32, 128};
    QString tracePath;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--sim")) {
            simPath = value;
            ++i;
        } else if (a == QLatin1String("--kib")) {
            kib = value.toInt();
            ++i;
        } else if (a == QLatin1String("--baud")) {
            baud = value.toInt();
            ++i;
        } else if (a == QLatin1String("--trace")) {
            tracePath = value;
            ++i;
        } else if (a == QLatin1String("--block")) {
            blocks.clear();
            for (const QString& b : value.split(QLatin1Char(',')))
                blocks << b.toInt();
            ++i;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--sim PATH] [--kib N] [--block N[,N...]] [--baud N] [--trace FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    for (int b : blocks)
        if (b < 1 || b > bus::kMaxLength - 10) {
            std::fprintf(stderr, "block sizes are 1..%d bytes\n", bus::kMaxLength - 10);
            return 2;
        }
    if (kib < 1 || kib > 64 || baud < 300) {
        std::fprintf(stderr, "--kib takes 1..64 (16-bit FLASH addresses), --baud at least 300\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString installation = dir.filePath(QStringLiteral("bench.ini"));
    QFile f(installation);
    if (!f.open(QIODevice::WriteOnly) || f.write(installationText(kib)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(installation));
        return 1;
    }
    f.close();

    QProcess sim;
    sim.setProgram(simPath);
    sim.setArguments(
        {QStringLiteral("--installation"), installation, QStringLiteral("--paced"), QString::number(baud)});
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start();
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start %s (build the vesk-sim target, or pass --sim)\n",
                     qPrintable(simPath));
        return 1;
    }
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();

    std::printf("FLASH read of %d KiB through vesk-sim --paced %d on %s\n\n", kib, baud, qPrintable(pty));
    std::printf(
        "wire s: bytes on the PC line x 10 / %d; +bus s: also the bus at %d Bd and %d ms turnaround\n\n",
        baud, kBusBaud, kTurnaroundMs);
    std::printf("%6s %10s %10s %8s %8s %8s %8s %8s %8s\n", "block", "PC->conf", "conf->PC", "wire s",
                "+bus s", "wall s", "wall/w", "CPU s", "CPU %");
    int status = 0;
    for (int block : blocks) {
        const Run r = readImage(pty, kib * 1024, block, baud, tracePath);
        const double wireS = static_cast<double>(r.written + r.received) * 10.0 / baud;
        std::printf("%6d %10llu %10llu %8.2f %8.2f %8.2f %8.2f %8.3f %8.2f%s\n", block,
                    static_cast<unsigned long long>(r.written), static_cast<unsigned long long>(r.received),
                    wireS, sequentialBoundS(wireS, kib * 1024, block), r.wallS, r.wallS / wireS, r.cpuS,
                    100.0 * r.cpuS / r.wallS, r.ok ? "" : "  FAILED");
        if (!r.ok)
            status = 1;
    }
    sim.terminate();
    sim.waitForFinished(3000);
    return status;
}
