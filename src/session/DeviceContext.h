#pragma once

#include "base/Interaction.h"
#include "unitlist/UnitList.h"
#include "link/AdapterCatalog.h"
#include "link/BluetoothLink.h"
#include "link/Bus.h"
#include "link/DeviceSelection.h"
#include "link/Link.h"
#include "base/CodeTable.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vesk {

// The main window's option boxes that the batch operations and every unit window read.
struct ShellOptions {
    bool search = true;      // SearchCB "Vyhledávat"
    bool records = false;    // RecordCB "Záznamy"
    bool cards = true;       // CardCB "Karty"
    bool config = true;      // ConfigCB "Konfigurace"
    bool stopOnError = true; // StopCB "Stop při chybě"
    bool autoEnd = false;    // AutoKonecCB "Auto konec konfig"
};

// Everything a device operation works with: the adapter list and the one open link, the
// configurator protocol over it, the user, the unit list and the program's current password,
// code table, access level and login key. The window program owns one (its main window's
// state); veskctl owns one per run. Device operations run on the link thread, one at a time;
// the windows read this state only while no operation runs.
class DeviceContext {
public:
    DeviceContext(Clock& clock, Interaction& ui);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Clock& clock;
    Interaction& ui;
    Link link;
    Bus bus;
    AdapterCatalog catalog;
    DeviceSelection devices;
    UnitList units;
    BluetoothLink bluetooth; // the radio, the last inquiry and the binding to a controller
    // The unit selected in the main window's list; the window keeps it up to date, and the
    // operations that "select" a unit set it.
    std::optional<size_t> selectedUnit;

    QString currentPassword;    // starts as the factory password
    CodeTable currentCodeTable; // starts as the factory code table
    LoginKey loginKey{};        // the unit's random number of the last login
    ShellOptions options;

    int accessLevel() const { return accessLevel_; }
    // Stores the level and shows it (PristupLabel).
    void setAccessLevel(int level);
    // The unit list changed: the list box is redrawn.
    void unitListChanged() { ui.unitListChanged(); }

    // The Bluetooth stack (the system's, or the simulator's with --demo); nullptr for none.
    // Unless told otherwise it also looks for the radio at once (startBluetooth).
    void setBluetoothStack(BluetoothStack* stack, bool lookForRadio = true);
    void setBluetoothStack(std::unique_ptr<BluetoothStack> stack, bool lookForRadio = true);
    // The start-up step: looks for the radio and lists "Bluetooth" when there is one.
    void startBluetooth();

    // "Přístup - žádný", "Přístup - čtení", ...: the access label text of a level.
    static QString accessLevelText(int level);

private:
    int accessLevel_ = 0;
    std::unique_ptr<BluetoothStack> ownedStack_;
};

} // namespace vesk
