#include "controllers/ardel1/ArdelV1Commands.h"
#include "controllers/ardel1/ArdelV1SettingsFile.h"
#include "link/UnitTypes.h"
#include "sim/ArdelV1BusFirmware.h"
#include "sim/ArdelV1UsbPort.h"

#include "support/DemoConfiguratorFixture.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Opening a ".cfg" file changes only what it holds; the unit ID is never taken from it.
TEST(ArdelV1SettingsFile, OpeningKeepsWhatTheFileLacks) {
    V1SettingsInput current = V1SettingsTexts(DefaultV1Settings(4, "Brana", "heslo"), 4);
    current.accessLevel = 1;
    const V1SettingsInput page =
        V1SettingsFromFileText("[Ardel]\r\nID=99\r\nCas zamku=7.5\r\nUkladat ID=0\r\n", current);
    EXPECT_EQ(page.devId, "4");
    EXPECT_EQ(page.lockTime, "7.5");
    EXPECT_FALSE(page.saveId);
    EXPECT_EQ(page.description, "Brana");
    EXPECT_EQ(page.accessLevel, 1);
    EXPECT_EQ(page.remoteAccess, current.remoteAccess);
}

// One key holds both the remote-access box and the level; a level without an item (or no number)
// leaves the level as it was.
TEST(ArdelV1SettingsFile, RemoteAccessKeySetsBoxAndLevel) {
    const struct {
        const char* value;
        bool box;
        int level;
    } cases[] = {{"0", false, 0}, {"3", true, 3},  {"1", true, 1},
                 {"7", true, 2},  {"-1", true, 2}, {"x", true, 2}};
    for (const auto& c : cases) {
        V1SettingsInput current;
        current.accessLevel = 2;
        current.remoteAccess = false;
        const V1SettingsInput page =
            V1SettingsFromFileText(QByteArray("[Ardel]\r\nVzdaleny pristup=") + c.value + "\r\n", current);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(page.remoteAccess, c.box);
        EXPECT_EQ(page.accessLevel, c.level);
    }
}

TEST(ArdelV1Commands, FirmwareDates) {
    const struct {
        int day, month, year;
        bool supported;
    } cases[] = {{13, 8, 2012, true},
                 {12, 8, 2012, false},
                 {1, 1, 2013, true},
                 {31, 12, 2011, false},
                 {1, 9, 2012, true}};
    for (const auto& c : cases)
        EXPECT_EQ(V1FirmwareDateSupported(c.day, c.month, c.year), c.supported)
            << c.day << "." << c.month << "." << c.year;
}

// The window commands on the demo's controller, through the configurator and its USB port.
struct ArdelV1WindowCommands : test::DemoConfiguratorTest {};

TEST_F(ArdelV1WindowCommands, ExistenceOverBusAndUsbPort) {
    ctx.units.appendFoundUnit(2, UnitArdelV1).name = QStringLiteral("Sklad");
    EXPECT_TRUE(CheckV1Existence(ctx, 0)) << ui.messageTexts().join(u'|').toStdString();
    ASSERT_EQ(ui.messages.size(), 1u); // the unit check's own report
    ui.messages.clear();

    const int port = static_cast<int>(ctx.devices.items().indexOf(QStringLiteral("Pristupovy system v.1")));
    ASSERT_GE(port, 0);
    ctx.devices.DeviceSelectChange(port);
    ui.messages.clear();
    EXPECT_TRUE(CheckV1Existence(ctx, 0));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Přístupový systém verze Verze:13.8.2012")});

    ui.messages.clear();
    std::dynamic_pointer_cast<sim::ArdelV1UsbPort>(source->device(QStringLiteral("Pristupovy system v.1")))
        ->faults.versionReplyCode = 9;
    EXPECT_FALSE(CheckV1Existence(ctx, 0));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Čtení dat selhalo")});
    EXPECT_EQ(ctx.units.size(), 1u); // the list stays
}

// "Smazat záznamy" over the bus: super mode with the key file, then the erase with its progress.
TEST_F(ArdelV1WindowCommands, RecordsErasedOverTheBusWithTheKeyFile) {
    ctx.units.appendFoundUnit(2, UnitArdelV1).name = QStringLiteral("Sklad");
    auto& firmware = dynamic_cast<sim::ArdelV1BusFirmware&>(simUnit(2));
    QTemporaryDir dir;
    // The key file is looked for in the working directory; the test's own one comes back at the end.
    struct BackToDirectory {
        QString path = QDir::currentPath();
        ~BackToDirectory() { QDir::setCurrent(path); }
    } back;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Without the key file the controller refuses.
    EXPECT_FALSE(EraseV1RecordsCommand(ctx, 0));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Nemáte oprávnění")});

    ui.messages.clear();
    QFile key(dir.filePath(QStringLiteral("SuperMode.txt")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(firmware.controller()->maintenanceKeyText().toUtf8() + "\r\n");
    key.close();
    EXPECT_TRUE(EraseV1RecordsCommand(ctx, 0)) << ui.messageTexts().join(u'|').toStdString();
    const auto& records = firmware.controller()->records;
    EXPECT_TRUE(std::all_of(records.begin(), records.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_FALSE(ui.progress().shown());
}

} // namespace
} // namespace vesk
