/*
 * Keeps the adapter chooser's list, selection, timer flag and info text in step with the USB
 * adapter catalog, and opens whatever the user picks. A timer tick compares the catalog's count
 * with the listed USB items. On a change it closes the link, may wait for enumeration to settle,
 * rebuilds the list and reselects the previous choice by its text. Every state change goes through
 * notify(), so the window only mirrors the getters when changed fires.
 */
#include "link/DeviceSelection.h"

#include "base/Interaction.h"
#include "link/AdapterCatalog.h"
#include "link/AdapterKinds.h"
#include "link/Link.h"

namespace vesk {

namespace {
// 80 steps of 50 ms, so the settle wait lasts about 4 s.
constexpr int kSettleSteps = 80;
constexpr int kSettleStepMs = 50;
} // namespace

DeviceSelection::DeviceSelection(Link& link, Bus& bus, AdapterCatalog& catalog, Interaction& ui)
    : link_(link), bus_(bus), catalog_(catalog), ui_(ui) {}

QString DeviceSelection::selectedText() const {
    return selected_ >= 0 && selected_ < items_.size() ? items_[selected_] : QString();
}

void DeviceSelection::setSelectedIndex(int index) {
    selected_ = index >= 0 && index < items_.size() ? index : -1;
    notify();
}

void DeviceSelection::setTimerEnabled(bool enabled) {
    timerEnabled_ = enabled;
    notify();
}

int DeviceSelection::usbItemCount() const {
    int n = static_cast<int>(items_.size());
    if (!items_.isEmpty() && items_.back() == adapter::kBluetoothItem)
        --n;
    return n;
}

void DeviceSelection::setInfo(const QString& text) {
    info_ = text;
    ui_.infoTextChanged(text);
    notify();
}

void DeviceSelection::notify() {
    if (changed)
        changed();
}

void DeviceSelection::settle() {
    setTimerEnabled(false);
    link_.clock().sleepMs(50);
    if (platform.setWindowsEnabled)
        platform.setWindowsEnabled(false);
    Progress& progress = ui_.progress();
    progress.setSecondVisible(false);
    progress.setMaximum(Gauge::Main, kSettleSteps);
    progress.setPosition(Gauge::Main, 0);
    progress.setCaption(QStringLiteral("Probíhá vyčíslování USB"));
    progress.show();
    for (int i = 1; i <= kSettleSteps; ++i) {
        link_.clock().sleepMs(kSettleStepMs);
        progress.setPosition(Gauge::Main, i);
    }
    if (platform.setWindowsEnabled)
        platform.setWindowsEnabled(true);
    setTimerEnabled(true);
    progress.hide();
}

void DeviceSelection::addBluetoothItem() {
    if (items_.contains(adapter::kBluetoothItem) || !platform.bluetoothRadio || !platform.bluetoothRadio())
        return;
    items_ << adapter::kBluetoothItem;
    notify();
}

void DeviceSelection::DeviceListTimerTimer() {
    int count = catalog_.count();
    const int before = usbItemCount();
    // Only a change in the count triggers a rebuild, so a swap that keeps the count leaves the
    // list as it is.
    if (count == before)
        return;
    link_.close();
    link_.setAdapterKind(AdapterNone);
    setInfo(QStringLiteral("Verze hardware"));

    // Adapters come and go in bursts; let the list settle before rebuilding it.
    const bool firstUnreadable = count == 1 && !catalog_.description(0);
    // Going from no adapter to one readable adapter rebuilds at once. Going from one to two, or
    // any change that involves several adapters, first waits about 4 s and then reads the count
    // again.
    if (settlingWait_ && (count > 1 || before > 1 || firstUnreadable)) {
        settle();
        count = catalog_.count();
    }

    // Remembered before clearing, so the same adapter can be reopened by its text even if its
    // index moved.
    const QString previous = selectedText();
    items_.clear();
    selected_ = -1;
    for (int i = 0; i < count; ++i)
        items_ << catalog_.description(i).value_or(adapter::kUnreadable);
    notify();
    if (!previous.isEmpty()) {
        // indexOf finds the first match, so with two identical descriptions the first one is
        // reopened. A previous "Bluetooth" choice is not yet in the rebuilt list, so it is not
        // reselected.
        if (const int again = static_cast<int>(items_.indexOf(previous)); again >= 0)
            DeviceSelectChange(again);
    }
    if (platform.bluetoothRadio && platform.bluetoothRadio())
        items_ << adapter::kBluetoothItem;
    notify();
}

void DeviceSelection::DeviceSelectChange(int index) {
    selected_ = index >= 0 && index < items_.size() ? index : -1;
    notify();
    // Tested before the kind is reset below, since the reset would hide that a Bluetooth link was
    // in use.
    if (link_.adapterKind() == AdapterBluetooth && platform.closeBluetooth)
        platform.closeBluetooth();
    link_.close();
    link_.setAdapterKind(AdapterNone);
    const QString text = selectedText();
    if (text.startsWith(adapter::kConfiguratorPrefix) || text.startsWith(adapter::kRfidReaderPrefix) ||
        text.startsWith(adapter::kArdelPrefix)) {
        setTimerEnabled(false);
        link_.clock().sleepMs(50);
        FindHardware();
        setTimerEnabled(true);
    } else if (text == adapter::kBluetoothItem) {
        // A fresh radio check is preferred; without one, the start-up result is reused. Only the
        // kind is set here, and no socket is opened.
        const auto& check =
            platform.bluetoothRadioCheck ? platform.bluetoothRadioCheck : platform.bluetoothRadio;
        const bool radio = check && check();
        link_.setAdapterKind(radio ? AdapterBluetooth : AdapterNone);
    }
}

} // namespace vesk
