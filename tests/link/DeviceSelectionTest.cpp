/*
 * Exercises DeviceSelection's adapter list and selection handling with a scripted adapter source
 * on a virtual clock. ScriptedSource returns an adapter list set by the test, and on open a
 * ScriptedTransport whose peer answers configurator commands after 2 ms. DeviceListTimerTimer
 * rebuilds the shown list from the source, and DeviceSelectChange opens the chosen entry on the
 * Link. Tests check the resulting adapter kind, serial settings, frames written, info text and
 * user messages, including the settling wait when the list grows, stale selections, old firmware
 * warnings and the Bluetooth entry.
 */
#include "link/DeviceSelection.h"
#include "link/AdapterCatalog.h"
#include "link/AdapterKinds.h"
#include "link/Bus.h"
#include "support/ScriptedInteraction.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <map>

namespace vesk {
namespace {

using test::Bytes;

// Adapters given by the test; opening one gives a scripted transport whose peer answers
// configurator commands from `replies`.
class ScriptedSource final : public AdapterSource {
public:
    explicit ScriptedSource(VirtualClock& clock) : clock_(clock) {}
    std::vector<AdapterInfo> adapters;
    std::map<uint8_t, Bytes> replies;
    // Every transport handed out, in opening order; the tests inspect the last one.
    std::vector<test::ScriptedTransport*> opened;

    std::vector<AdapterInfo> list() override { return adapters; }
    std::unique_ptr<Transport> open(const AdapterInfo&, FtStatus& status) override {
        auto t = std::make_unique<test::ScriptedTransport>(clock_);
        test::ScriptedTransport* raw = t.get();
        // The reply to a frame is looked up by its first byte, the command, and delivered 2 ms
        // later; a command with no entry gets no answer.
        raw->onWrite = [this, raw](const Bytes& f) {
            if (auto it = replies.find(f[0]); it != replies.end())
                raw->deliverAfter(2, it->second);
        };
        opened.push_back(raw);
        // Opening always reports success here, so the failures in these tests come from missing
        // replies or from the list.
        status = FtStatus::Ok;
        return t;
    }

private:
    VirtualClock& clock_;
};

// The second field is true for ordinary adapters; the busy-adapter test passes false and expects
// that adapter never to be opened.
AdapterInfo adapterNamed(const char* description, int n) {
    return {QString::fromUtf8(description), true, QStringLiteral("test:%1").arg(n)};
}

struct DeviceSelectionTest : ::testing::Test {
    VirtualClock clock;
    Link link{clock};
    test::ScriptedInteraction ui;
    Bus bus{link, ui};
    AdapterCatalog catalog;
    ScriptedSource* source = nullptr;
    // devices takes link, bus, catalog and ui by reference, and members are built in declaration
    // order, so all four exist before it.
    DeviceSelection devices{link, bus, catalog, ui};
    std::vector<bool> windowStates;

    void SetUp() override {
        auto s = std::make_unique<ScriptedSource>(clock);
        source = s.get();
        catalog.addSource(std::move(s));
        // Default configurator answers: command 4 returns the version bytes shown as 4.12.2024,
        // command 5 (the ID set) answers 1 and command 0 answers 255.
        source->replies = {{4, {10, 24, 12, 4}}, {5, {1}}, {0, {255}}};
        // windowStates records each enable or disable call, in order.
        devices.platform.setWindowsEnabled = [this](bool on) { windowStates.push_back(on); };
    }
    // The list as the timer builds it, then the user's choice.
    bool choose(const char* description) {
        // Replaces the list with one adapter, lets the timer show it, selects index 0 and reports
        // whether any adapter kind was set.
        source->adapters = {adapterNamed(description, 0)};
        devices.DeviceListTimerTimer();
        devices.DeviceSelectChange(0);
        return link.adapterKind() != AdapterNone;
    }
};

// A description containing v2 runs the configurator V2 settings hook exactly once.
TEST_F(DeviceSelectionTest, ConfiguratorIsOpenedIdentifiedAndReset) {
    int v2Checks = 0;
    devices.hardware.configuratorV2Settings = [&](Bus&) { ++v2Checks; };
    ASSERT_TRUE(choose("Vesk configurator v2"));
    EXPECT_EQ(link.adapterKind(), AdapterConfigurator);
    EXPECT_TRUE(link.ready());
    EXPECT_EQ(devices.infoText(), QStringLiteral("Konfigurátor: Verze 4.12.2024"));
    // The first info text is skipped; the remaining ones end with the version line.
    EXPECT_EQ(ui.infoTexts.mid(1),
              (QStringList{QStringLiteral("Hardware nenalezen"), QStringLiteral("Konfigurátor nenalezen"),
                           QStringLiteral("Konfigurátor: Verze 4.12.2024")}));
    const test::ScriptedTransport& wire = *source->opened.back();
    EXPECT_EQ(wire.settings.baud, 57600);
    // Opening the configurator writes the version query [4, 2], then the ID set [5, 3, 255], then
    // the reset [0, 2].
    EXPECT_EQ(wire.written, (std::vector<Bytes>{{4, 2}, {5, 3, 255}, {0, 2}}));
    EXPECT_EQ(v2Checks, 1);
    EXPECT_TRUE(devices.timerEnabled());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeviceSelectionTest, OldConfiguratorFirmwareIsWarnedAbout) {
    // Versions before 5.12.2011 draw a warning: 4.12.2011 and 31.12.2010 do, and 5.12.2011 does
    // not.
    const std::pair<Bytes, bool> cases[] = {
        {{10, 11, 12, 4}, true},  // 4.12.2011
        {{10, 11, 12, 5}, false}, // 5.12.2011
        {{10, 10, 12, 31}, true},
    };
    for (const auto& [version, warned] : cases) {
        ui.messages.clear();
        source->replies[4] = version;
        // Selecting -1 closes the adapter the previous round opened, so each round opens the
        // configurator afresh.
        devices.DeviceSelectChange(-1); // close what the previous round opened
        EXPECT_TRUE(choose("Vesk configurator"));
        EXPECT_EQ(ui.messages.size(), warned ? 1u : 0u);
        if (warned) {
            EXPECT_TRUE(
                ui.messages[0].text.startsWith(QStringLiteral("Starý firmware v konfigurátoru Vesk.")));
        }
    }
}

TEST_F(DeviceSelectionTest, ConfiguratorFailures) {
    // With no reply to the version query the choice fails and the info text reports an error.
    source->replies.erase(4);
    EXPECT_FALSE(choose("Vesk configurator"));
    EXPECT_EQ(devices.infoText(), QStringLiteral("Konfigurátor: Chyba"));

    source->adapters.clear();
    devices.DeviceListTimerTimer();
    // Only the version is answered here, so setting the ID gets no reply, the choice fails and the
    // last message says so.
    source->replies = {{4, {10, 24, 1, 1}}};
    EXPECT_FALSE(choose("Vesk configurator"));
    EXPECT_EQ(ui.messageTexts().back(), QStringLiteral("Nemohu nastavit DevID"));
}

TEST_F(DeviceSelectionTest, RfidReaderAndArdelPorts) {
    // The RFID reader opens at 9600 baud and shows a fixed info text.
    EXPECT_TRUE(choose("USB RFID Reader"));
    EXPECT_EQ(link.adapterKind(), AdapterUsbRfidReader);
    EXPECT_EQ(devices.infoText(), QStringLiteral("FT reader OK"));
    EXPECT_EQ(source->opened.back()->settings.baud, 9600);

    source->adapters.clear();
    devices.DeviceListTimerTimer();
    // The Ardel v.2 port takes its version from the hook and opens at 115200 baud with a 100 ms
    // read time-out; its version 13.6.2018 draws the old firmware message.
    devices.hardware.ardel2015Version = [](Link&) { return QStringLiteral("13.6.2018"); };
    EXPECT_TRUE(choose("Pristupovy system v.2"));
    EXPECT_EQ(link.adapterKind(), AdapterArdel2015Usb);
    EXPECT_EQ(devices.infoText(), QStringLiteral("Verze:13.6.2018"));
    EXPECT_EQ(source->opened.back()->settings.baud, 115200);
    EXPECT_EQ(source->opened.back()->settings.readTimeoutMs, 100);
    EXPECT_TRUE(ui.messageTexts().back().startsWith(QStringLiteral("Starý firmware v Ardel.")));
}

TEST_F(DeviceSelectionTest, ArdelPortWithoutAVersionIsClosedAgain) {
    // Without a version from the hook the Ardel v.1 port is closed again and exactly one message
    // is shown.
    EXPECT_FALSE(choose("Pristupovy system v.1"));
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral("Chyba - Přístupový systém nenalezen\r\nZkuste opojit a "
                                         "připojit zařízení.\r\nNebo máte DIP spínač v poloze Vesk")});
}

TEST_F(DeviceSelectionTest, AdapterThatChangedUnderTheListIsNotOpened) {
    source->adapters = {adapterNamed("Vesk configurator", 0)};
    // The shown list still has the configurator at index 0 while the source now reports a reader
    // there, so nothing is opened.
    devices.DeviceListTimerTimer();
    source->adapters = {adapterNamed("USB RFID Reader", 0)};
    devices.DeviceSelectChange(0);
    EXPECT_EQ(link.adapterKind(), AdapterNone);
    EXPECT_TRUE(source->opened.empty());
    EXPECT_EQ(ui.messageTexts(),
              QStringList{QStringLiteral(
                  "Chyba - USB Vesk konfigurátor nenalezen\r\nZkuste opojit a připojit zařízení.")});

    ui.messages.clear();
    // The source now lists two adapters against the one shown, which gives a different message.
    source->adapters.push_back(adapterNamed("Vesk configurator", 1));
    devices.DeviceSelectChange(0);
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Probíhá vyčíslování USB, zkuste to znovu")});
}

TEST_F(DeviceSelectionTest, ThirdAdapterWaitsForTheListToSettleAndReopensTheSelection) {
    source->adapters = {adapterNamed("Vesk configurator", 0), adapterNamed("USB RFID Reader", 1)};
    devices.DeviceListTimerTimer(); // from none to two: settles once
    devices.DeviceSelectChange(1);
    ASSERT_EQ(link.adapterKind(), AdapterUsbRfidReader);
    const size_t opens = source->opened.size();
    ui.progress_.captions.clear();
    windowStates.clear();
    devices.platform.bluetoothRadio = [] { return true; };

    source->adapters.insert(source->adapters.begin(), adapterNamed("Pristupovy system v.1", 2));
    const int64_t start = clock.nowMs();
    // Growing the list from two adapters to three triggers the settling wait: at least 50 ms plus
    // 80 steps of 50 ms, so 4050 ms. Meanwhile an 80-step gauge runs to its end and is hidden
    // again, and windows are disabled and then re-enabled.
    devices.DeviceListTimerTimer();
    EXPECT_GE(clock.nowMs() - start, 50 + 80 * 50);
    EXPECT_EQ(ui.progress_.captions, QStringList{QStringLiteral("Probíhá vyčíslování USB")});
    EXPECT_EQ(ui.progress_.maximum(Gauge::Main), 80);
    EXPECT_EQ(ui.progress_.position(Gauge::Main), 80);
    EXPECT_FALSE(ui.progress_.shown());
    EXPECT_EQ(windowStates, (std::vector<bool>{false, true}));
    // With a radio present, a Bluetooth entry follows the adapters.
    EXPECT_EQ(devices.items(),
              (QStringList{QStringLiteral("Pristupovy system v.1"), QStringLiteral("Vesk configurator"),
                           QStringLiteral("USB RFID Reader"), QStringLiteral("Bluetooth")}));
    // The reader moved to index 2 and was opened again there.
    EXPECT_EQ(devices.selectedIndex(), 2);
    EXPECT_EQ(source->opened.size(), opens + 1);
    EXPECT_EQ(link.adapterKind(), AdapterUsbRfidReader);
    EXPECT_TRUE(devices.timerEnabled());

    // Nothing changed: nothing happens.
    const int64_t before = clock.nowMs();
    // An unchanged list takes no time and keeps the open adapter.
    devices.DeviceListTimerTimer();
    EXPECT_EQ(clock.nowMs(), before);
    EXPECT_EQ(link.adapterKind(), AdapterUsbRfidReader);
}

TEST_F(DeviceSelectionTest, SingleAdapterNeedsNoSettling) {
    // Going from no adapters to one shows no settling progress.
    source->adapters = {adapterNamed("Vesk configurator", 0)};
    devices.DeviceListTimerTimer();
    EXPECT_TRUE(ui.progress_.captions.isEmpty());
    EXPECT_EQ(devices.infoText(), QStringLiteral("Verze hardware"));
}

TEST_F(DeviceSelectionTest, BusyAdapterIsListedButNotOpened) {
    source->adapters = {{QStringLiteral("Obsazeno - nelze zjistit"), false, QStringLiteral("test:0")}};
    // The busy adapter is listed by its description, but selecting it opens nothing.
    devices.setSettlingWait(false);
    devices.DeviceListTimerTimer();
    EXPECT_EQ(devices.items(), QStringList{QStringLiteral("Obsazeno - nelze zjistit")});
    devices.DeviceSelectChange(0);
    EXPECT_TRUE(source->opened.empty());
    EXPECT_EQ(link.adapterKind(), AdapterNone);
}

// Selecting the Bluetooth entry gives AdapterBluetooth only while the radio is reported present.
// When the radio is gone, the second selection closes the previous Bluetooth choice once and
// leaves no adapter.
TEST_F(DeviceSelectionTest, BluetoothItemSelectsKind6OnlyWithARadio) {
    source->adapters = {};
    bool radio = true;
    devices.platform.bluetoothRadio = [&] { return radio; };
    int closes = 0;
    devices.platform.closeBluetooth = [&] { ++closes; };
    source->adapters = {adapterNamed("Vesk configurator", 0)};
    devices.DeviceListTimerTimer();
    ASSERT_EQ(devices.items().back(), QStringLiteral("Bluetooth"));
    devices.DeviceSelectChange(1);
    EXPECT_EQ(link.adapterKind(), AdapterBluetooth);
    radio = false;
    devices.DeviceSelectChange(1);
    EXPECT_EQ(closes, 1); // the socket of the previous choice
    EXPECT_EQ(link.adapterKind(), AdapterNone);
}

} // namespace
} // namespace vesk
