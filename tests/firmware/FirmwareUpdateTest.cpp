/*
 * Runs FirmwareBtnClick through a DeviceContext whose only adapter source is BootloaderSource, so
 * every opened adapter is a ScriptedTransport with a ScriptedBootloader picked by its description.
 * Each test attaches an adapter, writes a HEX file into the temporary Firmware directory and
 * scripts the user's answers. It then checks the questions and messages shown, the transport
 * settings, the frames, the unit list, the window-hiding hook and that the device-list timer is
 * running again. The request time is fixed so that the display text is predictable.
 */
#include "firmware/FirmwareUpdate.h"
#include "session/DeviceContext.h"
#include "firmware/FirmwareBootloaders.h"

#include "support/FirmwareTestHex.h"
#include "support/ScriptedBootloader.h"
#include "support/QtPrint.h"
#include "support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <list>

namespace vesk {
namespace {

using namespace test;
using Kind = ScriptedBootloader::Kind;

// Adapters named by the test; opening one gives a scripted transport with a bootloader behind it.
class BootloaderSource final : public AdapterSource {
public:
    explicit BootloaderSource(VirtualClock& clock) : clock_(clock) {}
    std::vector<AdapterInfo> adapters;
    std::vector<ScriptedTransport*> opened;
    // A std::list keeps the references returned by device() valid when later opens add more
    // devices.
    std::list<ScriptedBootloader> devices;
    std::function<void(ScriptedBootloader&)> arrange;

    std::vector<AdapterInfo> list() override { return adapters; }
    std::unique_ptr<Transport> open(const AdapterInfo& a, FtStatus& status) override {
        auto t = std::make_unique<ScriptedTransport>(clock_);
        // A "Vesk" prefix selects the configurator, a description ending in "1" selects ArdelV1,
        // and any other selects Ardel2015. "Vesk configurator v1" is therefore a configurator.
        const Kind kind = a.description.startsWith(QStringLiteral("Vesk")) ? Kind::Configurator
                          : a.description.endsWith(QStringLiteral("1"))    ? Kind::ArdelV1
                                                                           : Kind::Ardel2015;
        devices.emplace_back(kind, *t);
        // The arrange callback runs on every new device before it is used, so a fault also applies
        // to devices opened later.
        if (arrange)
            arrange(devices.back());
        opened.push_back(t.get());
        status = FtStatus::Ok;
        return t;
    }

private:
    VirtualClock& clock_;
};

struct FirmwareUpdateTest : ::testing::Test {
    VirtualClock clock;
    ScriptedInteraction ui;
    DeviceContext ctx{clock, ui};
    BootloaderSource* source = nullptr;
    QTemporaryDir dir;
    FirmwareRequest request;
    FirmwareUpdateHooks hooks;
    int windowsHidden = 0;

    void SetUp() override {
        auto s = std::make_unique<BootloaderSource>(clock);
        source = s.get();
        ctx.catalog.addSource(std::move(s));
        ctx.devices.setSettlingWait(false);
        request.baseDir = dir.path();
        // A fixed request time, whose display text the tests compare with the frames and the hook.
        request.now = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
        hooks.hideUnitWindows = [this] { ++windowsHidden; };
        // One unit is listed so that each test can see whether the update keeps or empties the
        // list.
        ctx.units.appendFoundUnit(3, 57);
    }
    void attach(const char* description) {
        // The list is rebuilt when the number of adapters changes.
        source->adapters.clear();
        // Emptying first makes the adapter count change even when one adapter replaces another, so
        // the list is rebuilt.
        ctx.devices.DeviceListTimerTimer();
        source->adapters = {{QString::fromUtf8(description), true, QStringLiteral("test:0")}};
        ctx.devices.DeviceListTimerTimer();
        ctx.devices.setSelectedIndex(0);
    }
    void writeFirmware(const char* name, const QByteArray& text) {
        QDir(dir.path()).mkpath(QStringLiteral("Firmware"));
        QFile f(QDir(dir.path()).filePath(QStringLiteral("Firmware/") + QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    FirmwareOutcome run() { return FirmwareBtnClick(ctx, request, hooks); }
    // Refers to the most recently opened transport; it needs at least one open to have happened.
    ScriptedTransport& wire() { return *source->opened.back(); }
    ScriptedBootloader& device() { return source->devices.back(); }
};

TEST_F(FirmwareUpdateTest, ArdelV1IsReopenedShownTheDateUpdatedAndTheListEmptied) {
    attach("Pristupovy system v.1");
    writeFirmware("Ardel.hex", HexData(0, Ramp(60)) + HexEnd());
    ui.answers = {Answer::Yes};

    EXPECT_EQ(run(), FirmwareOutcome::Done);

    EXPECT_EQ(ui.questions, (QStringList{"Opravdu provést update firmwaru přístupového systému?\r\nDojde k "
                                         "vymazání všech karet, zabezpečení i konfigurace!"}));
    EXPECT_EQ(wire().settings.baud, 115200);
    EXPECT_EQ(wire().settings.readTimeoutMs, 1);
    EXPECT_EQ(ctx.link.adapterKind(), AdapterArdelV1Usb);
    EXPECT_EQ(device().displayText, QByteArray("F 5.3.2024 9:7  "));
    // Frame 0 is the display text and frame 1 the restart.
    EXPECT_EQ(wire().written[1], (Bytes{23, 23})) << "the display text goes first, then the restart";
    // 60 bytes of data fill one 64-byte block.
    EXPECT_EQ(device().flash.size(), 64u);
    EXPECT_EQ(ui.messageTexts(), (QStringList{kFirmwareUpdateDone + "\r\n" + kFirmwareNotVerified}));
    EXPECT_TRUE(ctx.units.empty());
    EXPECT_EQ(windowsHidden, 1);
    EXPECT_TRUE(ctx.devices.timerEnabled());
    // After the update the adapter is no longer found, and the info text says so.
    EXPECT_TRUE(ui.infoTexts.contains(QStringLiteral("Ardel USB nenalezen")));
}

TEST_F(FirmwareUpdateTest, Ardel2015ShowsTheDateThroughItsDirectLink) {
    attach("Pristupovy system v.2");
    writeFirmware("Ardel2015.hex", HexData(0, Ramp(16)) + HexEnd());
    ui.answers = {Answer::Yes};
    QStringList shown;
    // Ardel2015 shows the text through this hook, before any byte goes to the bootloader's
    // transport.
    hooks.ardel2015ShowText = [&](DeviceContext& c, const QString& text) {
        EXPECT_EQ(&c, &ctx);
        EXPECT_TRUE(wire().written.empty()) << "before the bootloader is woken";
        shown << text;
        return true;
    };
    EXPECT_EQ(run(), FirmwareOutcome::Done);
    EXPECT_EQ(shown, (QStringList{"F 5.3.2024 9:7  "}));
    EXPECT_EQ(ctx.link.adapterKind(), AdapterArdel2015Usb);
    // The 16 bytes take up one 256-byte block.
    EXPECT_EQ(device().flash.size(), 256u);
}

TEST_F(FirmwareUpdateTest, ConfiguratorKeepsTheUnitList) {
    attach("Vesk configurator v2");
    writeFirmware("Konfigurator2.hex", HexData(0, Ramp(64)) + HexEnd());
    ui.answers = {Answer::Yes};
    EXPECT_EQ(run(), FirmwareOutcome::Done);
    EXPECT_EQ(ui.questions, (QStringList{"Opravdu provést update firmwaru konfigurátoru Vesk?"}));
    EXPECT_EQ(wire().settings.baud, 57600);
    EXPECT_EQ(wire().settings.readTimeoutMs, 100);
    EXPECT_EQ(ctx.link.adapterKind(), AdapterConfigurator);
    EXPECT_TRUE(device().left);
    // The configurator update keeps the unit list and does not hide unit windows.
    EXPECT_EQ(ctx.units.size(), 1u);
    EXPECT_EQ(windowsHidden, 0);
    EXPECT_TRUE(ui.infoTexts.contains(QStringLiteral("Konfigurátor nenalezen")));
}

TEST_F(FirmwareUpdateTest, NothingIsSentUnlessTheFileIsSoundAndTheUserAgrees) {
    struct Case {
        const char* name;
        const char* adapter;
        const char* file; // nullptr: none
        QByteArray text;
        Answer answer;
        FirmwareOutcome outcome;
        QString message;
    };
    const QByteArray good = HexData(0, Ramp(64)) + HexEnd();
    const QString noFirmware =
        QStringLiteral("V adresáři firmware musí být firmware pro vybranou jednotku.\r\n"
                       "Propojte jednotku Ardel USB kabelem a vyberte ji v zařízení.");
    // The cases cover: a declined question, a record with a wrong checksum, a file with only an
    // end record, a missing file, a file for another configurator, and an adapter with no firmware
    // file.
    const Case cases[] = {
        {"declined", "Pristupovy system v.1", "Ardel.hex", good, Answer::No, FirmwareOutcome::Declined, {}},
        {"bad checksum", "Pristupovy system v.1", "Ardel.hex", ":0100000001FF\r\n" + HexEnd(), Answer::Yes,
         FirmwareOutcome::Failed, kHexFormatError},
        {"no data", "Vesk configurator v2", "Konfigurator2.hex", HexEnd(), Answer::Yes,
         FirmwareOutcome::Failed, kHexNoData},
        {"no file",
         "Pristupovy system v.2",
         nullptr,
         {},
         Answer::Yes,
         FirmwareOutcome::NotAvailable,
         noFirmware},
        {"file of another device", "Vesk configurator v1", "Konfigurator2.hex", good, Answer::Yes,
         FirmwareOutcome::NotAvailable, noFirmware},
        {"plain configurator", "Vesk configurator", "Konfigurator.hex", good, Answer::Yes,
         FirmwareOutcome::NotAvailable, noFirmware},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The directory is emptied for each case so that an earlier case's file cannot be found.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        ui = ScriptedInteraction();
        attach(c.adapter);
        if (c.file)
            writeFirmware(c.file, c.text);
        ui.answers = {c.answer};
        // Only transports opened during this case are checked for frames written.
        const size_t opened = source->opened.size();
        EXPECT_EQ(run(), c.outcome);
        EXPECT_EQ(ui.messageTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        for (size_t i = opened; i < source->opened.size(); ++i)
            EXPECT_TRUE(source->opened[i]->written.empty());
        EXPECT_TRUE(ctx.devices.timerEnabled());
        EXPECT_EQ(ctx.units.size(), 1u);
    }
}

TEST_F(FirmwareUpdateTest, AdapterThatChangedIsNotOpened) {
    writeFirmware("Ardel.hex", HexData(0, Ramp(64)) + HexEnd());
    attach("Pristupovy system v.1");
    // The list now shows another description under the same adapter, so the update fails naming
    // that description.
    source->adapters = {{QStringLiteral("Pristupovy system v.2"), true, QStringLiteral("test:0")}};
    EXPECT_EQ(run(), FirmwareOutcome::Failed);
    EXPECT_EQ(ui.messageTexts(), (QStringList{"Chybný popis:Pristupovy system v.2"}));

    ui = ScriptedInteraction();
    // Two adapters where one was selected make the count change, which is reported as USB
    // enumeration in progress.
    source->adapters.push_back({QStringLiteral("USB RFID Reader"), true, QStringLiteral("test:1")});
    EXPECT_EQ(run(), FirmwareOutcome::Failed);
    EXPECT_EQ(ui.messageTexts(), (QStringList{"Probíhá vyčíslování USB, zkuste to znovu"}));
    // In neither case is an adapter opened.
    EXPECT_TRUE(source->opened.empty());
    EXPECT_TRUE(ctx.devices.timerEnabled());
}

TEST_F(FirmwareUpdateTest, FailureIsShownAndTheListKept) {
    attach("Pristupovy system v.1");
    writeFirmware("Ardel.hex", HexData(0, Ramp(64)) + HexEnd());
    ui.answers = {Answer::Yes};
    source->arrange = [](ScriptedBootloader& d) { d.greeting = 255; };
    EXPECT_EQ(run(), FirmwareOutcome::Failed);
    EXPECT_EQ(ui.messageTexts(),
              (QStringList{"Bootloader není přítomen, proveďte update firmwaru pomocí ICD"}));
    // After a failure the list and the windows are left as they were.
    EXPECT_EQ(ctx.units.size(), 1u);
    EXPECT_EQ(windowsHidden, 0);
    EXPECT_TRUE(ctx.devices.timerEnabled());
}

TEST(FirmwareDisplayText, SixteenCharacters) {
    EXPECT_EQ(FirmwareDisplayText(QDateTime(QDate(2024, 3, 5), QTime(9, 7))),
              QStringLiteral("F 5.3.2024 9:7  "))
        << "numbers as they are, without leading zeros";
    // The longer form is cut at sixteen characters, losing the minutes, while the shorter one is
    // padded with spaces to sixteen.
    EXPECT_EQ(FirmwareDisplayText(QDateTime(QDate(2024, 12, 31), QTime(23, 59))),
              QStringLiteral("F 31.12.2024 23:"));
}

} // namespace
} // namespace vesk
