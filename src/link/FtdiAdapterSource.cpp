/*
 * Lists and opens FTDI USB adapters through libftdi1, skipping any device the kernel has bound to
 * a ttyUSB. Each device is named by its bus and port path as in sysfs. list() builds "ftdi:"
 * locations from that name, and open() enumerates again to find the same name, so no libusb
 * pointers are kept between calls. The opened context becomes an FtdiTransport, which pulls
 * received bytes into its own queue; reads, queue counts and readiness waits all see that one
 * buffer. Without libftdi1 a stub source lists nothing and opens nothing.
 */
#include "link/FtdiAdapterSource.h"

#include "link/AdapterKinds.h"

#include <QDir>

#ifdef VESK_HAVE_LIBFTDI1
#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>
#endif

namespace vesk {

// Interface directories are named after the device plus ":config.interface", e.g. "1-2.3:1.0". A
// ttyUSB entry inside any of them means a serial driver owns the device.
bool UsbDeviceHasTty(const QString& usbName, const QString& sysRoot) {
    const QDir devices(sysRoot + QStringLiteral("/bus/usb/devices"));
    const QStringList interfaces =
        devices.entryList({usbName + QStringLiteral(":*")}, QDir::AllEntries | QDir::System);
    for (const QString& iface : interfaces) {
        const QDir dir(devices.filePath(iface));
        if (!dir.entryList({QStringLiteral("ttyUSB*")}, QDir::AllEntries | QDir::System).isEmpty())
            return true;
    }
    return false;
}

#ifdef VESK_HAVE_LIBFTDI1

namespace {

constexpr char kScheme[] = "ftdi:";

struct ContextDeleter {
    void operator()(ftdi_context* ctx) const { ftdi_free(ctx); }
};
using Context = std::unique_ptr<ftdi_context, ContextDeleter>;

struct ListDeleter {
    void operator()(ftdi_device_list* list) const { ftdi_list_free2(list); }
};

// Bus number, "-", then the port chain joined by ".": bus 1 with ports 2 and 3 gives "1-2.3". If
// the port numbers cannot be read, only the bus number remains.
QString usbName(libusb_device* dev) {
    uint8_t ports[8] = {};
    const int n = libusb_get_port_numbers(dev, ports, 8);
    QString name = QString::number(libusb_get_bus_number(dev));
    for (int i = 0; i < n; ++i)
        name += (i == 0 ? QLatin1Char('-') : QLatin1Char('.')) + QString::number(ports[i]);
    return name;
}

// Transport over one opened libftdi context. open_ starts true because the transport is only built
// after a successful open. After any failed read or write, dead_ makes every later I/O call return
// IoError, while close still works.
class FtdiTransport final : public Transport {
public:
    explicit FtdiTransport(Context ctx) : ctx_(std::move(ctx)) {}
    ~FtdiTransport() override { close(); }

    FtStatus configure(const LineSettings& s) override {
        if (!open_)
            return FtStatus::InvalidHandle;
        if (ftdi_set_baudrate(ctx_.get(), s.baud) < 0)
            return FtStatus::InvalidBaudRate;
        if (ftdi_set_line_property(ctx_.get(), BITS_8, STOP_BIT_1, NONE) < 0 ||
            ftdi_setflowctrl(ctx_.get(), SIO_DISABLE_FLOW_CTRL) < 0)
            return FtStatus::IoError;
        // The chip holds bytes back for its latency time; 1 ms keeps replies prompt.
        ftdi_set_latency_timer(ctx_.get(), 1);
        // At least 20 ms. A write timeout of zero or less keeps the library's own value.
        ctx_->usb_read_timeout = std::max(s.readTimeoutMs, 20);
        if (s.writeTimeoutMs > 0)
            ctx_->usb_write_timeout = s.writeTimeoutMs;
        return FtStatus::Ok;
    }

    FtStatus write(std::span<const uint8_t> data, size_t& sent) override {
        sent = 0;
        if (!open_)
            return FtStatus::InvalidHandle;
        if (dead_)
            return FtStatus::IoError;
        const int n = ftdi_write_data(ctx_.get(), data.data(), static_cast<int>(data.size()));
        if (n < 0) {
            dead_ = true;
            return FtStatus::IoError;
        }
        sent = static_cast<size_t>(n);
        return FtStatus::Ok;
    }

    // One read of up to 512 bytes goes into rx_ first. Then as much as fits is handed out and
    // removed from the front, and the rest waits for the next call.
    FtStatus read(std::span<uint8_t> data, size_t& got) override {
        got = 0;
        if (FtStatus s = fill(); s != FtStatus::Ok)
            return s;
        got = std::min(data.size(), rx_.size());
        std::copy_n(rx_.begin(), got, data.begin());
        rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(got));
        return FtStatus::Ok;
    }

    FtStatus queueStatus(size_t& rx, size_t& tx) override {
        rx = tx = 0; // writes are synchronous: nothing stays queued
        // Reads from the chip first, so the count includes bytes that arrived since the last call.
        if (FtStatus s = fill(); s != FtStatus::Ok)
            return s;
        rx = rx_.size();
        return FtStatus::Ok;
    }

    FtStatus purge(bool rx, bool tx) override {
        if (!open_)
            return FtStatus::InvalidHandle;
        if (dead_)
            return FtStatus::IoError;
        if (rx) {
            // Bytes already pulled into rx_ are no longer in the chip, so flushing the chip alone
            // would leave them to be read.
            rx_.clear();
            if (ftdi_tciflush(ctx_.get()) < 0)
                return FtStatus::IoError;
        }
        if (tx && ftdi_tcoflush(ctx_.get()) < 0)
            return FtStatus::IoError;
        return FtStatus::Ok;
    }

    bool waitReadable(int timeoutMs) override {
        // libusb offers no descriptor to poll here; each read blocks for one latency period.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            if (fill() != FtStatus::Ok)
                return false;
            if (!rx_.empty())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    FtStatus close() override {
        if (open_) {
            ftdi_usb_close(ctx_.get());
            open_ = false;
        }
        return FtStatus::Ok;
    }

private:
    // Each call appends whatever one ftdi_read_data returns, which may be nothing; a negative
    // result marks the transport dead.
    FtStatus fill() {
        if (!open_)
            return FtStatus::InvalidHandle;
        if (dead_)
            return FtStatus::IoError;
        uint8_t buf[512];
        const int n = ftdi_read_data(ctx_.get(), buf, sizeof buf);
        if (n < 0) {
            dead_ = true;
            return FtStatus::IoError;
        }
        rx_.insert(rx_.end(), buf, buf + n);
        return FtStatus::Ok;
    }

    Context ctx_;
    bool open_ = true;
    bool dead_ = false;
    std::deque<uint8_t> rx_;
};

class LibftdiSource final : public AdapterSource {
public:
    explicit LibftdiSource(QString sysRoot) : sysRoot_(std::move(sysRoot)) {}

    std::vector<AdapterInfo> list() override {
        std::vector<AdapterInfo> out;
        // A fresh context for each call; if it or the enumeration fails, the list is empty.
        Context ctx(ftdi_new());
        if (!ctx)
            return out;
        ftdi_device_list* raw = nullptr;
        // Vendor and product 0: the library's list of FTDI chips.
        if (ftdi_usb_find_all(ctx.get(), &raw, 0, 0) < 0)
            return out;
        std::unique_ptr<ftdi_device_list, ListDeleter> devices(raw);
        for (ftdi_device_list* node = raw; node; node = node->next) {
            const QString name = usbName(node->dev);
            // Skipped so that the tty source's entry is the only one for that device.
            if (UsbDeviceHasTty(name, sysRoot_))
                continue;
            char description[64] = {};
            AdapterInfo info;
            if (ftdi_usb_get_strings(ctx.get(), node->dev, nullptr, 0, description, sizeof description,
                                     nullptr, 0) == 0 &&
                description[0] != '\0') {
                // The length is bounded to 63 so the text never runs past the buffer.
                info.description =
                    QString::fromLatin1(description, qstrnlen(description, sizeof description - 1));
            } else {
                // An unreadable or empty description still lists the device, flagged as not known.
                info.description = adapter::kUnreadable;
                info.descriptionKnown = false;
            }
            info.location = QString::fromLatin1(kScheme) + name;
            out.push_back(std::move(info));
        }
        return out;
    }

    std::unique_ptr<Transport> open(const AdapterInfo& adapter, FtStatus& status) override {
        status = FtStatus::DeviceNotFound;
        if (!adapter.location.startsWith(QLatin1String(kScheme)))
            return nullptr;
        // Drops the 5-character scheme, leaving the bus and port name.
        const QString wanted = adapter.location.mid(static_cast<qsizetype>(sizeof(kScheme) - 1));
        Context ctx(ftdi_new());
        if (!ctx) {
            status = FtStatus::InsufficientResources;
            return nullptr;
        }
        ftdi_device_list* raw = nullptr;
        if (ftdi_usb_find_all(ctx.get(), &raw, 0, 0) < 0)
            return nullptr;
        std::unique_ptr<ftdi_device_list, ListDeleter> devices(raw);
        for (ftdi_device_list* node = raw; node; node = node->next) {
            if (usbName(node->dev) != wanted)
                continue;
            if (ftdi_usb_open_dev(ctx.get(), node->dev) < 0) {
                status = FtStatus::DeviceNotOpened;
                return nullptr;
            }
            // Frees the enumeration now; the opened device stays held by the context handed to the
            // transport.
            devices.reset();
            status = FtStatus::Ok;
            return std::make_unique<FtdiTransport>(std::move(ctx));
        }
        // No device with that name: status stays DeviceNotFound, as it also does when enumeration
        // failed above.
        return nullptr;
    }

private:
    QString sysRoot_;
};

} // namespace

std::unique_ptr<AdapterSource> MakeLibftdiAdapterSource(const QString& sysRoot) {
    return std::make_unique<LibftdiSource>(sysRoot);
}

#else

namespace {
// Lists no adapters; open always reports DeviceNotFound.
class NoLibftdiSource final : public AdapterSource {
public:
    std::vector<AdapterInfo> list() override { return {}; }
    std::unique_ptr<Transport> open(const AdapterInfo&, FtStatus& status) override {
        status = FtStatus::DeviceNotFound;
        return nullptr;
    }
};
} // namespace

std::unique_ptr<AdapterSource> MakeLibftdiAdapterSource(const QString&) {
    return std::make_unique<NoLibftdiSource>();
}

#endif

} // namespace vesk
