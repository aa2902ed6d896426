/*
 * Builds the shared state for device operations and connects the device selection to the link, the
 * direct link and Bluetooth through callbacks. Members are built in declaration order, so link,
 * bus and catalog exist before devices uses them. Password and code table start from the factory
 * settings. The two setBluetoothStack overloads replace the stack, and the context owns only a
 * stack handed over by unique_ptr.
 */
#include "session/DeviceContext.h"

#include "cipher/FactorySettings.h"
#include "link/ArdelV1Protocol.h"
#include "link/ArdelDirectLink.h"

namespace vesk {

DeviceContext::DeviceContext(Clock& c, Interaction& i)
    : clock(c), ui(i), link(c), bus(link, i), devices(link, bus, catalog, i), bluetooth(link, i),
      currentPassword(FactorySettings::current().password),
      currentCodeTable(FactorySettings::current().codeTable) {
    // A v1 controller's USB port is identified with the v1 version command.
    devices.hardware.ardelV1Version = [](Link& l) {
        // Returns the version text, or an empty string when the query gives nothing.
        const auto version = QueryV1Version(l);
        return version ? version->text() : QString();
    };
    // An Ardel 2015 controller's USB port answers the direct link's version request.
    devices.hardware.ardel2015Version = [this](Link&) { return ArdelLink(link, bus, ui).ArdelVersion(); };
    // These callbacks capture this, so they hold only while the context lives.
    devices.platform.bluetoothRadio = [this] { return bluetooth.radioFound(); };
    devices.platform.bluetoothRadioCheck = [this] { return bluetooth.checkRadio(); };
    devices.platform.closeBluetooth = [this] { bluetooth.closeSocket(); };
}

void DeviceContext::setBluetoothStack(BluetoothStack* stack, bool lookForRadio) {
    bluetooth.setStack(stack);
    // A different stack drops the owned one; passing the owned stack again keeps it alive.
    if (stack != ownedStack_.get())
        ownedStack_.reset();
    if (lookForRadio)
        startBluetooth();
}

void DeviceContext::setBluetoothStack(std::unique_ptr<BluetoothStack> stack, bool lookForRadio) {
    BluetoothStack* raw = stack.get();
    // Detaches the old stack first, because the move below destroys any owned stack bluetooth may
    // still point at.
    bluetooth.setStack(nullptr);
    ownedStack_ = std::move(stack);
    // raw now equals ownedStack_.get(), so the raw overload keeps it.
    setBluetoothStack(raw, lookForRadio);
}

void DeviceContext::startBluetooth() {
    bluetooth.checkRadio();
    devices.addBluetoothItem();
}

DeviceContext::~DeviceContext() {
    bluetooth.closeSocket();
    link.close();
    link.setTrace(nullptr);
}

void DeviceContext::setAccessLevel(int level) {
    accessLevel_ = level;
    ui.accessLevelChanged(level);
}

QString DeviceContext::accessLevelText(int level) {
    // The top bit is ignored: 0x85 (133) masks to 5, "úplný". Levels 7 to 89 and above 90 read
    // "neznámý".
    switch (level & 0x7F) {
    case 0:
        return QStringLiteral("Přístup - žádný");
    case 1:
    case 2:
        return QStringLiteral("Přístup - čtení");
    case 3:
    case 4:
        return QStringLiteral("Přístup - karty");
    case 5:
    case 6:
        return QStringLiteral("Přístup - úplný");
    case 90:
        return QStringLiteral("Přístup - SM");
    default:
        return QStringLiteral("Přístup - neznámý");
    }
}

} // namespace vesk
