/*
 * Tests how serial adapters are found and told apart: a fake sysfs tree read by the FTDI tty
 * source, a catalog that joins several sources into one indexed list and opens by location string,
 * a source of ports the user names, the mapping from a description string to an adapter kind and
 * its line settings, and the check that a kind suits an operation. Sources and the catalog are
 * used only through list() and open(), and the kind tests are tables with one case per row.
 */
#include "base/Interaction.h"
#include "link/AdapterCatalog.h"
#include "link/AdapterKinds.h"
#include "link/FtdiAdapterSource.h"
#include "link/SerialAdapterSources.h"
#include "support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// A sysfs tree as the kernel lays it out for USB serial adapters.
struct FakeSysfs {
    // QTemporaryDir removes the whole tree when the fake goes out of scope, so each test starts
    // from an empty root.
    QTemporaryDir root;

    void write(const QString& path, const QByteArray& text) {
        // QFile does not create directories, so the parent path is made before the file is opened.
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        QFile f(root.filePath(path));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    // ttyN under USB device `usb` (e.g. "1-2") with the given vendor and product (null: none).
    void addTty(int n, const QString& usb, const QByteArray& vendor, const char* product) {
        const QString dev = QStringLiteral("devices/pci0000:00/usb1/") + usb;
        write(dev + QStringLiteral("/idVendor"), vendor + "\n");
        if (product)
            write(dev + QStringLiteral("/product"), QByteArray(product) + "\n");
        // The tty directory sits inside the interface directory "<usb>:1.0", whose parent holds
        // idVendor and product.
        const QString port = dev + QStringLiteral("/%1:1.0/ttyUSB%2").arg(usb).arg(n);
        QDir().mkpath(root.filePath(port));
        const QString cls = QStringLiteral("class/tty/ttyUSB%1").arg(n);
        QDir().mkpath(root.filePath(cls));
        // class/tty/ttyUSBn/device is a symlink to that port directory, so a reader that starts
        // from class/tty can reach the USB device's files.
        QFile::link(root.filePath(port), root.filePath(cls + QStringLiteral("/device")));
        // bus/usb/devices/<usb>:1.0 links the interface directory; UsbDeviceHasTty is checked
        // against these links below.
        QDir().mkpath(root.filePath(QStringLiteral("bus/usb/devices")));
        QFile::link(root.filePath(dev + QStringLiteral("/%1:1.0").arg(usb)),
                    root.filePath(QStringLiteral("bus/usb/devices/%1:1.0").arg(usb)));
    }
};

TEST(FtdiTtySource, ListsFtdiTtysInPlugOrderWithTheirProductStrings) {
    FakeSysfs sys;
    // The ttys are created out of order, yet the list runs ttyUSB2, ttyUSB3, ttyUSB10, which
    // matches the USB device names 1-2, 1-3, 1-4 and not the order of creation or the string order
    // of the tty names. The 10c4 device is left out.
    sys.addTty(10, QStringLiteral("1-4"), "0403", "USB RFID Reader");
    sys.addTty(2, QStringLiteral("1-2"), "0403", "Vesk configurator v2");
    sys.addTty(3, QStringLiteral("1-3"), "0403", nullptr);        // product string not readable
    sys.addTty(4, QStringLiteral("1-5"), "10c4", "CP2102 cable"); // not an FTDI chip
    FtdiTtyAdapterSource source(sys.root.path(), QStringLiteral("/dev"));
    const auto list = source.list();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].description, QStringLiteral("Vesk configurator v2"));
    EXPECT_EQ(list[0].location, QStringLiteral("serial:/dev/ttyUSB2"));
    // With no product file the entry still appears, with a fixed description and descriptionKnown
    // false.
    EXPECT_EQ(list[1].description, QStringLiteral("Obsazeno - nelze zjistit"));
    EXPECT_FALSE(list[1].descriptionKnown);
    EXPECT_EQ(list[2].description, QStringLiteral("USB RFID Reader"));
    EXPECT_EQ(list[2].location, QStringLiteral("serial:/dev/ttyUSB10"));

    // libftdi1 skips what the tty source already lists.
    EXPECT_TRUE(UsbDeviceHasTty(QStringLiteral("1-2"), sys.root.path()));
    // No interface link for 1-7 exists under bus/usb/devices.
    EXPECT_FALSE(UsbDeviceHasTty(QStringLiteral("1-7"), sys.root.path()));
}

// A source whose adapters are given by the test.
class ListedSource final : public AdapterSource {
public:
    std::vector<AdapterInfo> adapters;
    QStringList opened;
    std::vector<AdapterInfo> list() override { return adapters; }
    // Records each location it is asked for and always fails with DeviceNotOpened and a null
    // transport, so a test can see which source the catalog picked and that the source's status is
    // passed back.
    std::unique_ptr<Transport> open(const AdapterInfo& a, FtStatus& status) override {
        opened << a.location;
        status = FtStatus::DeviceNotOpened;
        return nullptr;
    }
};

TEST(AdapterCatalog, ConcatenatesSourcesAndOpensByLocation) {
    AdapterCatalog catalog;
    auto first = std::make_unique<ListedSource>();
    auto second = std::make_unique<ListedSource>();
    first->adapters = {
        {QStringLiteral("Vesk configurator"), true, QStringLiteral("serial:/dev/ttyUSB0")},
        {QStringLiteral("Obsazeno - nelze zjistit"), false, QStringLiteral("serial:/dev/ttyUSB1")}};
    second->adapters = {{QStringLiteral("Pristupovy system v.2"), true, QStringLiteral("sim:demo/1")}};
    // The raw pointer is taken before ownership moves into the catalog, so that opened can be read
    // afterwards.
    ListedSource* secondRaw = second.get();
    catalog.addSource(std::move(first));
    catalog.addSource(std::move(second));

    // Indices run across the sources in the order they were added: 0 and 1 come from the first
    // source, 2 from the second.
    ASSERT_EQ(catalog.count(), 3);
    EXPECT_EQ(catalog.description(0), QStringLiteral("Vesk configurator"));
    // An entry whose description is not known gives nullopt, and so does an index past the end (3
    // of 3).
    EXPECT_EQ(catalog.description(1), std::nullopt);
    EXPECT_EQ(catalog.description(3), std::nullopt);
    EXPECT_EQ(catalog.location(2), QStringLiteral("sim:demo/1"));
    FtStatus status = FtStatus::Ok;
    EXPECT_EQ(catalog.open(QStringLiteral("sim:demo/1"), status), nullptr);
    EXPECT_EQ(status, FtStatus::DeviceNotOpened);
    EXPECT_EQ(secondRaw->opened, QStringList{QStringLiteral("sim:demo/1")});
    // A location that no source lists gives DeviceNotFound.
    catalog.open(QStringLiteral("sim:demo/9"), status);
    EXPECT_EQ(status, FtStatus::DeviceNotFound);
}

TEST(UserPortSource, ListsTheNamedPorts) {
    UserPortSource source({{QStringLiteral("/dev/pts/7"), QStringLiteral("Vesk configurator")}});
    const auto list = source.list();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].description, QStringLiteral("Vesk configurator"));
    // The port path gets the same "serial:" prefix as the FTDI tty entries.
    EXPECT_EQ(list[0].location, QStringLiteral("serial:/dev/pts/7"));
}

TEST(AdapterKinds, DescriptionsSelectKindAndLineSettings) {
    struct Case {
        const char* description;
        int kind;
        int baud;
        int readTimeout;
    };
    const Case cases[] = {
        {"Vesk configurator", AdapterConfigurator, 57600, 1},
        {"Vesk configurator v2", AdapterConfigurator, 57600, 1},
        {"Pristupovy system v.1", AdapterArdelV1Usb, 115200, 100},
        {"Pristupovy system v.2", AdapterArdel2015Usb, 115200, 100},
        {"Pristupovy system v.3", AdapterNone, 57600, 1},
        {"USB RFID Reader 2", AdapterUsbRfidReader, 9600, 1},
        {"FT232R USB UART", AdapterNone, 57600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const int kind = AdapterKindForDescription(QString::fromUtf8(c.description));
        EXPECT_EQ(kind, c.kind);
        // Descriptions that are not recognised ("v.3", a bare FT232R) give AdapterNone, and their
        // line settings are not compared.
        if (kind != AdapterNone) {
            EXPECT_EQ(LineSettingsForKind(kind).baud, c.baud);
            EXPECT_EQ(LineSettingsForKind(kind).readTimeoutMs, c.readTimeout);
        }
    }
}

TEST(RequireAdapter, MasksAndMessages) {
    struct Case {
        int kind;
        int mask;
        bool passes;
        const char* message;
    };
    const Case cases[] = {
        {AdapterNone, 1, false, nullptr},
        {AdapterConfigurator, 1, true, nullptr},
        {AdapterArdel2015Usb, 1, true, nullptr}, // 5 has bit 0 set
        {AdapterArdelV1Usb, 1, false,
         "Vybraný hardware není konfigurátor Vesk.\r\nVyberte konfigurátor Vesk."},
        {AdapterConfigurator, 2, false, "Vybraný hardware není RFID čtečka.\r\nVyberte RFID čtečku."},
        {AdapterConfigurator, 4, false,
         "Vybraný hardware není podporován pro tuto akci.\r\nVyberte správný hardware."},
    };
    // A fresh ScriptedInteraction for each case keeps one case's messages out of the next. A
    // passing kind shows nothing. A failing kind shows one message chosen by the mask (1, 2 or 4),
    // except AdapterNone, which fails silently.
    for (const Case& c : cases) {
        test::ScriptedInteraction ui;
        EXPECT_EQ(RequireAdapter(c.kind, c.mask, ui), c.passes);
        if (c.message)
            EXPECT_EQ(ui.messageTexts(), QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(ui.messages.empty());
    }
}

} // namespace
} // namespace vesk
