#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vesk {

class AdapterCatalog;
class Bus;
class Interaction;
class Link;

// What opening an adapter needs from other parts of the program.
struct HardwareHooks {
    // Version text of the controller on an Ardel v1 USB port (AdapterKind 4); empty: none.
    std::function<QString(Link&)> ardelV1Version;
    // Version "d.m.y" of the controller on an Ardel 2015 USB port (AdapterKind 5); empty: none.
    std::function<QString(Link&)> ardel2015Version;
    // "Vesk configurator v2": when its settings do not suit the line, set them automatically
    // and show the settings window.
    std::function<void(Bus&)> configuratorV2Settings;
};

// What the main window provides around the device list.
struct DeviceListHooks {
    std::function<bool()> bluetoothRadio;        // a Bluetooth radio was found (at start)
    std::function<bool()> bluetoothRadioCheck;   // looks for the radio again (choosing "Bluetooth")
    std::function<void()> closeBluetooth;        // close the Bluetooth socket
    std::function<void(bool)> setWindowsEnabled; // the main window and the Ardel 2015 window
};

// The adapter chooser of the main window (`DeviceSelect`), its refresh timer
// (`DeviceListTimer`) and `InfoLabel`, as core logic: the window mirrors items(),
// selectedIndex(), timerEnabled() and infoText(), and forwards the timer tick and the
// user's choice.
class DeviceSelection {
public:
    DeviceSelection(Link& link, Bus& bus, AdapterCatalog& catalog, Interaction& ui);

    HardwareHooks hardware;
    DeviceListHooks platform;
    // Called whenever items, selection, timer state or info text changed.
    std::function<void()> changed;

    const QStringList& items() const { return items_; }
    // Items that are USB adapters (all but a trailing "Bluetooth").
    int usbItemCount() const;
    int selectedIndex() const { return selected_; }
    // Chooses an item without opening it, for operations that open the adapter their own way
    // (the firmware update reopens it at its bootloader's line settings).
    void setSelectedIndex(int index);
    QString selectedText() const;
    bool timerEnabled() const { return timerEnabled_; }
    void setTimerEnabled(bool enabled);
    const QString& infoText() const { return info_; }
    void setInfoText(const QString& text) { setInfo(text); }
    // Remark made when the adapter was opened (latency timer left high, ...); empty if none.
    const QString& openNote() const { return openNote_; }
    // The 4 s wait that lets the system finish enumerating after the list changed. A one-shot
    // listing (veskctl) has nothing to wait for.
    void setSettlingWait(bool on) { settlingWait_ = on; }

    // At start: "Bluetooth" is listed (last) when a radio is found; the list keeps it from then on.
    void addBluetoothItem();
    // InfoLabel text set by an operation outside the adapter choice (the Bluetooth search).
    void showInfo(const QString& text) { setInfo(text); }

    void DeviceListTimerTimer();
    void DeviceSelectChange(int index);
    // Opens and identifies the selected adapter; true when the link is ready.
    bool FindHardware();

private:
    void setInfo(const QString& text);
    void settle();
    void notify();
    bool findConfigurator(const QString& selected);
    bool findArdel(int kind);

    Link& link_;
    Bus& bus_;
    AdapterCatalog& catalog_;
    Interaction& ui_;
    QStringList items_;
    int selected_ = -1;
    bool timerEnabled_ = true;
    bool settlingWait_ = true;
    QString info_;
    QString openNote_;
};

} // namespace vesk
