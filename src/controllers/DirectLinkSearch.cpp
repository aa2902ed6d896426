#include "session/DeviceContext.h"
#include "controllers/DirectLinkInternals.h"
#include "controllers/DirectLinkPaths.h"
#include "session/SessionQuestions.h"
#include "unitlist/UnitTypeRegistry.h"
#include "cipher/SuperModeKey.h"
#include "link/BluetoothAddress.h"

#include <QStringList>

namespace vesk {

using namespace direct;

namespace {

// Whether the search may try super mode on the controllers it finds. The attempt answers the
// controller's challenge with the maintenance key, so whoever sends the challenge can work the
// key out: over the radio that may be any device that claims to be a controller. The user
// decides once per search, knowing which devices those are.
bool agreeToSuperMode(DeviceContext& ctx, const std::vector<BtDevice>& devices) {
    QStringList names;
    for (const BtDevice& d : devices)
        if (IsControllerDeviceClass(d.classOfDevice))
            names << d.address + QLatin1Char(' ') + d.name;
    if (names.isEmpty() || !ReadSuperModeKey())
        return false;
    const QString question =
        QStringLiteral("Nalezená zařízení bluetooth:\r\n") + names.join(QStringLiteral("\r\n")) +
        QStringLiteral("\r\n\r\nZkusit u nich servisní přístup (SuperMode)?\r\nServisní klíč se tím "
                       "prozradí každému z těchto zařízení, které se za řadič Ardel jen vydává.");
    return ctx.ui.ask(question, Buttons::YesNo) == Answer::Yes;
}

// One device of the search, connected: its version (the module may need a few tries), ID,
// name and type; an Ardel 2015 controller is listed and read.
// False only when a listed controller's configuration could not be read.
bool readBluetoothDevice(DeviceContext& ctx, const BtDevice& device, bool superMode, bool& reportedMissing) {
    Progress& progress = ctx.ui.progress();
    progress.setMaximum(Gauge::Second, 21);
    progress.setPosition(Gauge::Second, 0);
    ArdelLink ardel(ctx.link, ctx.bus, ctx.ui);
    for (int attempt = 1; attempt <= 20; ++attempt) {
        if (!ardel.ArdelVersion().isEmpty())
            break;
        progress.setPosition(Gauge::Second, attempt);
        if (!progress.shown())
            break;
        ctx.clock.sleepMs(10);
    }
    const ArdelIdentity who = ardel.ArdelReadIdAndName(0);
    if (who.id == 0 || ardel.ArdelQueryType(who.id) != UnitArdel2015)
        return true;
    TSeznamZarizeni& unit = ctx.units.appendFoundUnit(who.id, UnitArdel2015);
    unit.config.DevID = who.id;
    unit.name = who.name;
    unit.btAddress = device.address;
    const size_t index = ctx.units.size() - 1;
    ctx.unitListChanged();
    if (superMode)
        EnterSuperModeDirect(ctx, index);
    return readListedController(ctx, index, reportedMissing);
}

} // namespace

namespace direct {

// The card capacity, the configuration (with ConfigCB) and, for a record without one, the code
// table of a controller that was just listed; false when the configuration read failed.
bool readListedController(DeviceContext& ctx, size_t index, bool& reportedMissing) {
    ArdelLink ardel = ArdelLinkFor(ctx, index);
    ctx.units[index].cardCapacity = static_cast<int32_t>(ardel.ArdelReadMemorySize(ctx.units[index].id) / 32);
    bool ok = true;
    if (ctx.options.config) {
        const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(UnitArdel2015);
        if (!entry || !entry->readPart) {
            if (!reportedMissing)
                ctx.ui.showWarning(
                    QStringLiteral("Zařízení %1: čtení konfigurace zatím není k dispozici, nebylo načteno.")
                        .arg(ctx.units[index].id));
            reportedMissing = true;
        } else {
            ok = entry->readPart(ctx, ctx.units, index, UnitPart::Config);
            if (ok && codeTableIsZero(ctx.units[index]))
                entry->readPart(ctx, ctx.units, index, UnitPart::CodeTable);
        }
    }
    // The Ardel 2015 window shows the record it is given when the list changes.
    ctx.unitListChanged();
    return ok;
}

} // namespace direct

bool StepSearchArdel2015Usb(DeviceContext& ctx) {
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Prohledávám systém"));
    progress.setSecondVisible(false);
    progress.setMaximum(Gauge::Main, 4);
    progress.setPosition(Gauge::Main, 0);
    progress.show();

    // The controller's ID is not known yet: requests to ID 0 go to the one controller on the port.
    ctx.units.clear();
    TSeznamZarizeni& unit = ctx.units.appendFoundUnit(0, UnitArdel2015);
    unit.btAddress.clear();
    ctx.unitListChanged();
    EnterSuperModeDirect(ctx, 0);
    progress.setPosition(Gauge::Main, 1);

    ArdelLink ardel = ArdelLinkFor(ctx, 0);
    const ArdelIdentity who = ardel.ArdelReadIdAndName(0);
    if (who.id == 0) {
        ctx.ui.showError(QStringLiteral("Zjištění popisu selhalo"));
        ctx.units[0].id = 1;
    } else {
        ctx.units[0].id = who.id;
        ctx.units[0].config.DevID = who.id;
        ctx.units[0].name = who.name;
    }
    ctx.unitListChanged();
    progress.setPosition(Gauge::Main, 2);

    bool reportedMissing = false;
    const bool read = readListedController(ctx, 0, reportedMissing);
    progress.setPosition(Gauge::Main, 4);
    ctx.unitListChanged();
    progress.hide();
    return who.id != 0 && read;
}

bool BluetoothSearch(DeviceContext& ctx) {
    BluetoothLink& bt = ctx.bluetooth;
    if (!bt.checkRadio()) {
        ctx.devices.showInfo(QStringLiteral("Hardware nenalezen"));
        return false;
    }
    DeviceListTimerOff timerOff(ctx);
    Progress& progress = ctx.ui.progress();
    ctx.units.clear();
    ctx.selectedUnit.reset();
    ctx.unitListChanged();
    progress.hide();
    bt.closeSocket();
    bt.inquire();
    if (!bt.devices().error.isEmpty()) {
        ctx.ui.showError(bt.devices().error);
        return false;
    }
    const std::vector<BtDevice> devices = bt.devices().devices;
    const bool superMode = agreeToSuperMode(ctx, devices);

    progress.setCaption(QStringLiteral("Čtu zařízení bluetooth"));
    progress.setSecondVisible(true);
    progress.setMaximum(Gauge::Main, static_cast<int>(devices.size()));
    progress.setPosition(Gauge::Main, 0);
    progress.show();
    bool reportedMissing = false;
    bool allRead = true;
    for (size_t i = 0; i < devices.size(); ++i) {
        const BtDevice& device = devices[i];
        if (IsControllerDeviceClass(device.classOfDevice)) {
            // The serial-port service is looked up by its class; channel 1 is only the fallback.
            if (bt.createBinding(device.address, 1)) {
                progress.setCaption(QStringLiteral("Čtu zařízení bluetooth ") + device.address);
                if (bt.connect())
                    allRead = readBluetoothDevice(ctx, device, superMode, reportedMissing) && allRead;
                else if (bt.binding() && bt.binding()->error() != BTSerialPortBinding::kCannotConnect)
                    ctx.ui.showError(bt.binding()->error());
                bt.disconnect();
            }
        }
        progress.setPosition(Gauge::Main, static_cast<int>(i + 1));
        if (!progress.shown())
            break;
    }
    progress.hide();
    progress.setSecondVisible(false);
    ctx.unitListChanged();
    return allRead;
}

} // namespace vesk
