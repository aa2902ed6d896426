/*
 * Lists and opens serial adapters for the adapter layer. FtdiTtyAdapterSource scans the sysfs tty
 * class for ttyUSB entries whose USB parent reports vendor 0403, and UserPortSource returns the
 * ports it was given. Both express locations as "serial:PATH". Opening strips the scheme, builds a
 * SerialTransport and, on success, tries to lower the FTDI latency timer. Any warning waits in
 * note_ until takeOpenNote hands it over and clears it.
 */
#include "link/SerialAdapterSources.h"

#include "link/AdapterKinds.h"
#include "link/SerialTransport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vesk {

namespace {

constexpr char kSerialScheme[] = "serial:";

QString readSysfsLine(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 256 bytes of the first line; a missing or unreadable file gives an empty
    // string.
    return QString::fromUtf8(f.readLine(256)).trimmed();
}

// The USB device above a tty: the first ancestor that has an idVendor file.
QString usbDeviceOf(const QString& ttyClassDir, const QString& sysRoot) {
    // canonicalFilePath resolves the sysfs symlinks to the real device path. It is empty when the
    // link is missing, which ends the loop at once.
    QString dir = QFileInfo(ttyClassDir + QStringLiteral("/device")).canonicalFilePath();
    const QString root = QFileInfo(sysRoot).canonicalFilePath();
    // Walks up at most 8 levels and stops at the sysfs root or outside it, so a tty with no USB
    // ancestor yields an empty string.
    for (int depth = 0; depth < 8 && !dir.isEmpty() && dir.startsWith(root) && dir != root; ++depth) {
        if (QFileInfo::exists(dir + QStringLiteral("/idVendor")))
            return dir;
        dir = QFileInfo(dir).path();
    }
    return {};
}

std::unique_ptr<Transport> openSerial(const QString& location, const QString& sysRoot, FtStatus& status,
                                      QString& note) {
    QString path;
    // A location without the scheme or with an empty path is DeviceNotFound.
    if (!SerialPathOf(location, path)) {
        status = FtStatus::DeviceNotFound;
        return nullptr;
    }
    auto transport = std::make_unique<SerialTransport>(path);
    status = transport->status();
    if (status != FtStatus::Ok)
        return nullptr;
    // Runs only after a successful open; a non-empty note means the latency stayed higher.
    note = LowerFtdiLatency(path, sysRoot);
    return transport;
}

} // namespace

QString SerialLocation(const QString& path) {
    return QString::fromLatin1(kSerialScheme) + path;
}

bool SerialPathOf(const QString& location, QString& path) {
    if (!location.startsWith(QLatin1String(kSerialScheme)))
        return false;
    // Skips the scheme's characters, since sizeof also counts the terminating zero.
    // "serial:/dev/ttyUSB0" gives "/dev/ttyUSB0", and "serial:" gives empty and false.
    path = location.mid(static_cast<qsizetype>(sizeof(kSerialScheme) - 1));
    return !path.isEmpty();
}

FtdiTtyAdapterSource::FtdiTtyAdapterSource(QString sysRoot, QString devRoot)
    : sysRoot_(std::move(sysRoot)), devRoot_(std::move(devRoot)) {}

std::vector<AdapterInfo> FtdiTtyAdapterSource::list() {
    const QString classDir = sysRoot_ + QStringLiteral("/class/tty");
    QStringList names =
        QDir(classDir).entryList({QStringLiteral("ttyUSB*")}, QDir::AllEntries | QDir::System);
    // ttyUSB2 before ttyUSB10: the order the adapters were plugged in.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.mid(6).toInt() < b.mid(6).toInt(); });
    std::vector<AdapterInfo> out;
    for (const QString& name : names) {
        const QString usb = usbDeviceOf(classDir + QLatin1Char('/') + name, sysRoot_);
        // Entries with no USB parent or another vendor are skipped; the vendor comparison ignores
        // case.
        if (usb.isEmpty() || readSysfsLine(usb + QStringLiteral("/idVendor"))
                                     .compare(QStringLiteral("0403"), Qt::CaseInsensitive) != 0)
            continue;
        AdapterInfo info;
        // The product string is cut to 63 characters; a missing one shows the unreadable text and
        // marks the description unknown.
        info.description = readSysfsLine(usb + QStringLiteral("/product")).left(63);
        if (info.description.isEmpty()) {
            info.description = adapter::kUnreadable;
            info.descriptionKnown = false;
        }
        // The location uses the device path, not the sysfs one: ttyUSB3 gives
        // "serial:/dev/ttyUSB3" under the default root.
        info.location = SerialLocation(devRoot_ + QLatin1Char('/') + name);
        out.push_back(std::move(info));
    }
    return out;
}

std::unique_ptr<Transport> FtdiTtyAdapterSource::open(const AdapterInfo& adapter, FtStatus& status) {
    return openSerial(adapter.location, sysRoot_, status, note_);
}

QString FtdiTtyAdapterSource::takeOpenNote() {
    // Returns the last open's note and leaves it empty, so each note is delivered once.
    return std::exchange(note_, {});
}

UserPortSource::UserPortSource(std::vector<Port> ports, QString sysRoot)
    : ports_(std::move(ports)), sysRoot_(std::move(sysRoot)) {}

std::vector<AdapterInfo> UserPortSource::list() {
    std::vector<AdapterInfo> out;
    for (const Port& port : ports_)
        out.push_back({port.description, true, SerialLocation(port.path)});
    return out;
}

std::unique_ptr<Transport> UserPortSource::open(const AdapterInfo& adapter, FtStatus& status) {
    return openSerial(adapter.location, sysRoot_, status, note_);
}

QString UserPortSource::takeOpenNote() {
    return std::exchange(note_, {});
}

} // namespace vesk
