/*
 * Login, super-mode, search, card and record reads, part writes and end-of-configuration run here
 * for an Ardel 2015 controller reached over its USB port or over Bluetooth. Every path works on
 * the DeviceContext. That context holds the unit list, the selected unit, the current password and
 * code table, the login key and the access level. Each path builds an ArdelLink over ctx.link,
 * ctx.bus and ctx.ui. ArdelLinkFor adds a recoverBluetooth hook that reconnects through
 * ReinitialiseBluetooth. The login and super-mode paths set the access level, and the configurator
 * card read checks its top bit. The end-of-configuration paths send level 0 and clear it.
 */
#include "app/DirectLinkPaths.h"

#include "app/BlockTransfer.h"
#include "app/DeviceContext.h"
#include "app/ShellInternals.h"
#include "app/ShellOperations.h"
#include "app/UnitTypeRegistry.h"
#include "controllers/SuperModeKey.h"
#include "link/BluetoothAddress.h"
#include "readers/Cipher.h"

#include <QStringList>

#include <algorithm>

namespace vesk {

namespace {

// The unit type matched by the registry lookup, by ArdelQueryType and by the Bluetooth checks;
// every unit a search appends gets this type.
constexpr int kTypeArdel2015 = 50;
// The level that superModeDirect requires in byte 6 of the final reply and then stores as the
// access level.
constexpr int kLevelSuperMode = 90;
constexpr uint8_t kShortLevel = 5;     // short command: report (or ask for) the access level
constexpr uint8_t kShortChallenge = 3; // short command: send a challenge
// First byte of a login body. It is followed by kShortLevel and 16 bytes, either the challenge
// response or the password.
constexpr uint8_t kLoginCommand = 17;

// DeviceListTimer stays off while a path runs and comes back on every way out.
class TimerOff {
public:
    // Records whether the timer was on before switching it off, so the destructor turns it back on
    // only in that case.
    explicit TimerOff(DeviceContext& ctx) : ctx_(ctx), was_(ctx.devices.timerEnabled()) {
        ctx_.devices.setTimerEnabled(false);
    }
    ~TimerOff() {
        if (was_)
            ctx_.devices.setTimerEnabled(true);
    }

private:
    DeviceContext& ctx_;
    bool was_;
};

bool validIndex(const DeviceContext& ctx, size_t index) {
    return index < ctx.units.size();
}

// Falls back to 0 when there is no selection or the selection is stale, and writes that back into
// selectedUnit. Example: selectedUnit 7 with 3 units gives 0. With an empty list the 0 is out of
// range, so callers check for an empty list first.
size_t selectedOrFirst(DeviceContext& ctx) {
    size_t index = ctx.selectedUnit.value_or(0);
    if (index >= ctx.units.size())
        index = 0;
    ctx.selectedUnit = index;
    return index;
}

// The record's password and code table become the current ones; empty ones take the current.
void exchangeCredentials(DeviceContext& ctx, TSeznamZarizeni& unit) {
    // Example: a record with password "abc" makes "abc" current; a record with an empty password
    // receives the current one. The code table follows the same rule, with an all-zero table
    // counting as empty.
    if (!unit.password.isEmpty())
        ctx.currentPassword = unit.password;
    else
        unit.password = ctx.currentPassword;
    if (codeTableIsZero(unit))
        copyCurrentCodeTable(ctx.currentCodeTable, unit);
    else
        takeUnitCodeTable(unit, ctx.currentCodeTable);
}

// The controller type's own routines for its parts (configuration, code table, cards); they work
// over whichever link is open.
const UnitTypeEntry* ardel2015Entry() {
    // May return null when type 50 is not registered; every caller checks for that before using
    // the routines.
    return UnitTypeRegistry::instance().find(kTypeArdel2015);
}

// Runs only for the USB adapter or for Bluetooth with a type-50 unit, and on USB only when the
// link is ready. It needs a readable maintenance key. It returns true only when the final reply
// grants kLevelSuperMode. On any other outcome the access level is left untouched.
bool superModeDirect(DeviceContext& ctx, size_t index) {
    if (!validIndex(ctx, index))
        return false;
    const TSeznamZarizeni& unit = ctx.units[index];
    const int kind = ctx.link.adapterKind();
    const bool usb = kind == AdapterArdel2015Usb;
    if (!usb && !(kind == AdapterBluetooth && unit.type == kTypeArdel2015))
        return false;
    if (usb && !ctx.link.ready())
        return false;
    const std::optional<MaintenanceKey> key = ReadSuperModeKey();
    if (!key)
        return false;
    if (usb)
        ctx.link.purge();

    // Short command 3 -> type 4 with byte 6 = 3 and the challenge in bytes 7..14; the response
    // [4, U, 255, 24, 0, 17, 5, R0..R7, S0..S7] -> type 3 with bytes 5, 6 = 5, 90 grants.
    ArdelLink ardel(ctx.link, ctx.bus, ctx.ui);
    const int id = unit.id;
    ardel.ArdelShortCommand(id, kShortChallenge, 0);
    Reply m;
    // A type-4 reply carrying a different short command in byte 6 fails the attempt, just as a
    // timeout does.
    if (!ardel.ArdelWaitType(4, 200, m) || m[6] != kShortChallenge)
        return false;
    // The challenge bytes are stored in ctx.loginKey because enciphered memory reads later pass
    // that key to ReadMemory32.
    LoginKey challenge{};
    for (size_t j = 0; j < challenge.size(); ++j)
        challenge[j] = m[7 + j];
    ctx.loginKey = challenge;
    const std::array<uint8_t, 16> response = SuperModeChallengeResponse(*key, challenge);
    // Body layout is 17, 5, then the 16-byte response, 18 bytes in all, wrapped as a type-4
    // message for this unit's ID.
    std::vector<uint8_t> body{kLoginCommand, kShortLevel};
    body.insert(body.end(), response.begin(), response.end());
    std::vector<uint8_t> message = ArdelMessage(4, id, body);
    ardel.ArdelSend(message, 2);
    // A reply with the level byte set to anything but 90 counts as a refusal.
    if (!ardel.ArdelWaitType(3, 200, m) || m[5] != kShortLevel || m[6] != kLevelSuperMode)
        return false;
    ctx.setAccessLevel(kLevelSuperMode);
    return true;
}

// The card capacity, the configuration (with ConfigCB) and, for a record without one, the code
// table of a controller that was just listed; false when the configuration read failed.
bool readListedController(DeviceContext& ctx, size_t index, bool& reportedMissing) {
    // Uses ArdelLinkFor so that a Bluetooth read can reconnect midway.
    ArdelLink ardel = ArdelLinkFor(ctx, index);
    // Capacity counts 32-byte slots: a memory size of 8192 gives 256.
    ctx.units[index].cardCapacity = static_cast<int32_t>(ardel.ArdelReadMemorySize(ctx.units[index].id) / 32);
    bool ok = true;
    if (ctx.options.config) {
        const UnitTypeEntry* entry = ardel2015Entry();
        if (!entry || !entry->readPart) {
            // reportedMissing is shared across one search, so the missing-routine warning appears
            // once, not once per controller.
            if (!reportedMissing)
                ctx.ui.showWarning(
                    QStringLiteral("Zařízení %1: čtení konfigurace zatím není k dispozici, nebylo načteno.")
                        .arg(ctx.units[index].id));
            reportedMissing = true;
        } else {
            ok = entry->readPart(ctx, ctx.units, index, UnitPart::Config);
            // The code table is read only after a successful configuration read and only when the
            // record's table is all zero. Its result does not change ok.
            if (ok && codeTableIsZero(ctx.units[index]))
                entry->readPart(ctx, ctx.units, index, UnitPart::CodeTable);
        }
    }
    // The Ardel 2015 window shows the record it is given when the list changes.
    ctx.unitListChanged();
    return ok;
}

// Whether the search may try super mode on the controllers it finds. The attempt answers the
// controller's challenge with the maintenance key, so whoever sends the challenge can work the
// key out: over the radio that may be any device that claims to be a controller. The user
// decides once per search, knowing which devices those are.
bool agreeToSuperMode(DeviceContext& ctx, const std::vector<BtDevice>& devices) {
    QStringList names;
    for (const BtDevice& d : devices)
        if (IsControllerDeviceClass(d.classOfDevice))
            names << d.address + QLatin1Char(' ') + d.name;
    // No controller-class device, or no readable key, means no question and no super-mode attempt.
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
void readBluetoothDevice(DeviceContext& ctx, const BtDevice& device, bool superMode, bool& reportedMissing) {
    Progress& progress = ctx.ui.progress();
    // Maximum 21 lets the gauge show position 0 plus up to 20 attempts.
    progress.setMaximum(Gauge::Second, 21);
    progress.setPosition(Gauge::Second, 0);
    ArdelLink ardel(ctx.link, ctx.bus, ctx.ui);
    // Up to 20 version queries, 10 ms apart. Closing the progress window ends the wait early, and
    // the ID read follows either way.
    for (int attempt = 1; attempt <= 20; ++attempt) {
        if (!ardel.ArdelVersion().isEmpty())
            break;
        progress.setPosition(Gauge::Second, attempt);
        if (!progress.shown())
            break;
        ctx.clock.sleepMs(10);
    }
    const ArdelIdentity who = ardel.ArdelReadIdAndName(0);
    // An ID of 0 or a type other than 50 leaves the device out of the list.
    if (who.id == 0 || ardel.ArdelQueryType(who.id) != kTypeArdel2015)
        return;
    TSeznamZarizeni& unit = ctx.units.appendFoundUnit(who.id, kTypeArdel2015);
    unit.config.DevID = who.id;
    unit.name = who.name;
    unit.btAddress = device.address;
    // The unit was just appended, so it sits at the end of the list.
    const size_t index = ctx.units.size() - 1;
    ctx.unitListChanged();
    // Super mode is tried before the reads so they can run at that level; a failure is ignored and
    // the reads go ahead.
    if (superMode)
        superModeDirect(ctx, index);
    readListedController(ctx, index, reportedMissing);
}

// Outcome of one part write: Done or NotDone let the write-all go on, while Abort ends it.
enum class Flow { Done, NotDone, Abort };

// One part written through the controller type's routine, asked again after a failure (with
// StopCB): Yes repeats it, No goes on, Abort ends the whole action.
Flow writePart(DeviceContext& ctx, size_t index, UnitPart part, const QString& question) {
    const UnitTypeEntry* entry = ardel2015Entry();
    const TSeznamZarizeni& unit = ctx.units[index];
    // With no write routine the part is reported and counted as not done; cards get their own
    // message, other parts the shared text.
    if (!entry || !entry->writePart) {
        ctx.ui.showWarning(part == UnitPart::Cards
                               ? QStringLiteral("Zařízení %1: zápis karet zatím není k dispozici, karty "
                                                "nebyly zapsány.")
                                     .arg(unit.id)
                               : NotAvailableText(unit.id, unit.type, true));
        return Flow::NotDone;
    }
    for (;;) {
        if (entry->writePart(ctx, ctx.units, index, part))
            return Flow::Done;
        // Without stopOnError a failure is never asked about; the part simply counts as not done.
        if (!ctx.options.stopOnError)
            return Flow::NotDone;
        switch (ctx.ui.ask(question, Buttons::YesNoAbort)) {
        case Answer::Yes:
            continue;
        case Answer::No:
            return Flow::NotDone;
        // Abort, or any answer other than Yes and No, ends the action.
        default:
            return Flow::Abort;
        }
    }
}

} // namespace

ArdelLink ArdelLinkFor(DeviceContext& ctx, size_t index) {
    ArdelLink ardel(ctx.link, ctx.bus, ctx.ui);
    // Captures ctx by reference, so the returned link must not outlive the context; index is
    // captured by value.
    ardel.recoverBluetooth = [&ctx, index] { return ReinitialiseBluetooth(ctx, index); };
    return ardel;
}

// Returns true when there is nothing to recover: not Bluetooth, an invalid index or another unit
// type. Otherwise it first tries ArdelInit on the open socket. Only if that fails does it close
// the socket, reconnect to the record's stored address and initialise again.
bool ReinitialiseBluetooth(DeviceContext& ctx, size_t index) {
    if (ctx.link.adapterKind() != AdapterBluetooth || !validIndex(ctx, index) ||
        ctx.units[index].type != kTypeArdel2015)
        return true;
    ArdelLink ardel(ctx.link, ctx.bus, ctx.ui);
    if (ardel.ArdelInit(kTypeArdel2015))
        return true;
    ctx.bluetooth.closeSocket();
    if (!ctx.bluetooth.connectListed(ctx.units[index].btAddress))
        return false;
    return ardel.ArdelInit(kTypeArdel2015);
}

void BluetoothBeforeOpenUnit(DeviceContext& ctx, size_t) {
    if (ctx.link.adapterKind() == AdapterBluetooth)
        ctx.bluetooth.closeSocket();
}

// Returns false both when the connection fails and when the case does not apply.
bool BluetoothAfterOpenUnit(DeviceContext& ctx, size_t index) {
    if (ctx.link.adapterKind() != AdapterBluetooth || !validIndex(ctx, index) ||
        ctx.units[index].type != kTypeArdel2015)
        return false;
    return ctx.bluetooth.connectListed(ctx.units[index].btAddress);
}

// Closes any open socket before connecting, so the connection always goes to this unit's address.
bool ConnectUnitBluetooth(DeviceContext& ctx, size_t index) {
    BluetoothBeforeOpenUnit(ctx, index);
    return BluetoothAfterOpenUnit(ctx, index);
}

void BluetoothClose(DeviceContext& ctx) {
    if (ctx.link.adapterKind() == AdapterBluetooth)
        ctx.bluetooth.closeSocket();
}

namespace {

// Reads count card slots at 1024 + 32·i (slot 3 is at 1120). When the access level's top bit is
// set, it uses cipher mode 2 with the current code table and login key. A slot whose read returns
// 0 bytes triggers one re-login at level 3 and a repeat of the same slot.
ArdelSlotRead readCardsThroughConfigurator(DeviceContext& ctx, size_t index, int count) {
    ArdelSlotRead result;
    Progress& progress = ctx.ui.progress();
    const Gauge gauge = progress.loopGauge();
    progress.setMaximum(gauge, std::max(count, 0));
    progress.setPosition(gauge, 0);
    bool loggedInAgain = false;
    // i advances only after a successful read, so a re-login retries the same slot.
    for (int i = 0; i < count;) {
        const int id = ctx.units[index].id;
        const uint32_t address = 1024 + 32 * static_cast<uint32_t>(i);
        std::array<uint8_t, 32> slot{};
        const bool enciphered = (ctx.accessLevel() & 0x80) != 0;
        const int got = ReadMemory32(ctx.bus, id, address, slot, enciphered ? 2 : 0, 32,
                                     Memory32Cipher{&ctx.currentCodeTable, ctx.loginKey}, false);
        if (got == 0) {
            // One new login per slot: a controller that still does not answer ends the read.
            if (loggedInAgain || !ctx.options.stopOnError || !GetRights(ctx, index, 3))
                break;
            loggedInAgain = true;
            continue;
        }
        loggedInAgain = false;
        // Slots whose first byte is 0xFF are counted but not listed. Listed entries keep only the
        // bytes actually read.
        if (slot[0] != 0xFF)
            result.entries.push_back({i, address, std::vector<uint8_t>(slot.begin(), slot.begin() + got)});
        // status becomes the number of slots read so far, so an early end reports how far the read
        // got.
        result.status = ++i;
        progress.setPosition(gauge, i);
        if (!progress.shown())
            break;
    }
    return result;
}

} // namespace

ArdelSlotRead ReadArdel2015Cards(DeviceContext& ctx, size_t index, int count) {
    if (!validIndex(ctx, index))
        return {};
    // The configurator runs the slot-by-slot loop here; other adapters use the link's own card
    // read.
    if (ctx.link.adapterKind() == AdapterConfigurator)
        return readCardsThroughConfigurator(ctx, index, count);
    return ArdelLinkFor(ctx, index).ArdelReadCards(ctx.units[index].id, count);
}

ArdelSlotRead ReadArdel2015Records(DeviceContext& ctx, size_t index, int memoryType) {
    if (!validIndex(ctx, index))
        return {};
    return ArdelLinkFor(ctx, index).ArdelReadRecords(ctx.units[index].id, memoryType);
}

// Reconnects Bluetooth when needed, purges the USB link, then sends short command 5 with level 0.
// The stored access level is cleared even for an invalid index.
void EndConfigDirect(DeviceContext& ctx, size_t index) {
    if (validIndex(ctx, index)) {
        ReinitialiseBluetooth(ctx, index);
        if (ctx.link.adapterKind() == AdapterArdel2015Usb)
            ctx.link.purge();
        ArdelLink(ctx.link, ctx.bus, ctx.ui).ArdelShortCommand(ctx.units[index].id, kShortLevel, 0);
    }
    ctx.setAccessLevel(0);
}

// Enters configuration (retried on request), exchanges credentials with the record, then loops.
// Each pass asks for the level, tries the plain password if the level is too low, and finally asks
// the user for a new password. It ends on a sufficient level, a cancelled password dialog or a
// declined retry.
bool GetRightsDirect(DeviceContext& ctx, size_t index, int requiredLevel) {
    Progress& progress = ctx.ui.progress();
    std::optional<TimerOff> timerOff;
    // A USB port that is not ready triggers a hardware scan. The device-list timer stays off for
    // the rest of the call. After a 50 ms pause a port that is still not ready ends the login.
    if (ctx.link.adapterKind() == AdapterArdel2015Usb && !ctx.link.ready()) {
        ctx.devices.FindHardware();
        timerOff.emplace(ctx);
        ctx.clock.sleepMs(50);
        if (!ctx.link.ready()) {
            progress.hide();
            return false;
        }
    }
    if (!validIndex(ctx, index))
        return false;
    const int id = ctx.units[index].id;
    progress.setCaption(QStringLiteral("Získávám oprávnění"));
    ctx.setAccessLevel(0);
    ArdelLink ardel = ArdelLinkFor(ctx, index);
    // Without stopOnError it returns false, so every missing answer ends the login at once.
    auto retry = [&](const QString& step) {
        return ctx.options.stopOnError &&
               ctx.ui.ask(QStringLiteral("Zařízení %1 neodpovídá%2. Opakovat?").arg(id).arg(step),
                          Buttons::AbortRetry) == Answer::Retry;
    };

    // ArdelEnterConfig returns 0 on success; any other value is retried or ends the login.
    while (ardel.ArdelEnterConfig(id) != 0) {
        if (!ctx.options.stopOnError) {
            progress.hide();
            return false;
        }
        if (!retry(QStringLiteral(" (0)")))
            return false;
    }
    // The credentials are exchanged only after configuration was entered.
    exchangeCredentials(ctx, ctx.units[index]);

    for (;;) {
        // Short command 5 asks for the level -> type 3 with byte 5 = 5 and the level in byte 6.
        Reply m;
        ardel.ArdelShortCommand(id, kShortLevel, static_cast<uint8_t>(requiredLevel));
        if (!ardel.ArdelWaitType(3, 150, m) || m[5] != kShortLevel) {
            if (!retry(QStringLiteral("(2)")))
                return false;
            continue;
        }
        ctx.setAccessLevel(m[6]);
        // Only the low 7 bits are compared with the required level: a reply of 0x85 is level 5,
        // enough for a requirement of 5.
        if ((m[6] & 0x7F) >= requiredLevel)
            return true;

        // The controller's own port takes the password as it is: there is no challenge on
        // this link, and the controller compares the plain bytes.
        const std::array<uint8_t, 16> password = PasswordBytes16(ctx.currentPassword);
        std::vector<uint8_t> body{kLoginCommand, kShortLevel};
        body.insert(body.end(), password.begin(), password.end());
        std::vector<uint8_t> login = ArdelMessage(4, id, body);
        ardel.ArdelSend(login, 2);
        // A missing or wrong reply, or a level still too low, falls through to the password dialog
        // rather than failing.
        if (ardel.ArdelWaitType(3, 200, m) && m[5] == kShortLevel) {
            ctx.setAccessLevel(m[6]);
            if ((m[6] & 0x7F) >= requiredLevel)
                return true;
        }

        PasswordRequest request;
        request.password = ctx.currentPassword;
        request.showCodeTable = false;
        const std::optional<PasswordReply> reply = ctx.ui.askPassword(request);
        // Cancelling clears the access level; a new password is tried on the next pass of the
        // loop.
        if (!reply) {
            ctx.setAccessLevel(0);
            return false;
        }
        ctx.currentPassword = reply->password;
    }
}

bool EnterSuperModeDirect(DeviceContext& ctx, size_t index) {
    return superModeDirect(ctx, index);
}

// Replaces the unit list with a single controller. The gauge moves from 0 to 4 across super mode,
// identification and the read.
void StepSearchArdel2015Usb(DeviceContext& ctx) {
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Prohledávám systém"));
    progress.setSecondVisible(false);
    progress.setMaximum(Gauge::Main, 4);
    progress.setPosition(Gauge::Main, 0);
    progress.show();

    // The controller's ID is not known yet: requests to ID 0 go to the one controller on the port.
    ctx.units.clear();
    TSeznamZarizeni& unit = ctx.units.appendFoundUnit(0, kTypeArdel2015);
    unit.btAddress.clear();
    ctx.unitListChanged();
    // Super mode is tried while the record's ID is still 0; its result is ignored.
    superModeDirect(ctx, 0);
    progress.setPosition(Gauge::Main, 1);

    ArdelLink ardel = ArdelLinkFor(ctx, 0);
    const ArdelIdentity who = ardel.ArdelReadIdAndName(0);
    if (who.id == 0) {
        ctx.ui.showError(QStringLiteral("Zjištění popisu selhalo"));
        // When identification fails the record gets ID 1 and keeps no name.
        ctx.units[0].id = 1;
    } else {
        ctx.units[0].id = who.id;
        ctx.units[0].config.DevID = who.id;
        ctx.units[0].name = who.name;
    }
    ctx.unitListChanged();
    progress.setPosition(Gauge::Main, 2);

    bool reportedMissing = false;
    readListedController(ctx, 0, reportedMissing);
    progress.setPosition(Gauge::Main, 4);
    ctx.unitListChanged();
    progress.hide();
}

void BluetoothSearch(DeviceContext& ctx) {
    BluetoothLink& bt = ctx.bluetooth;
    // Without a radio the search ends before touching the unit list.
    if (!bt.checkRadio()) {
        ctx.devices.showInfo(QStringLiteral("Hardware nenalezen"));
        return;
    }
    // The guard keeps the device-list timer off for the whole search, including the early error
    // return.
    TimerOff timerOff(ctx);
    Progress& progress = ctx.ui.progress();
    ctx.units.clear();
    ctx.selectedUnit.reset();
    ctx.unitListChanged();
    progress.hide();
    bt.closeSocket();
    bt.inquire();
    if (!bt.devices().error.isEmpty()) {
        ctx.ui.showError(bt.devices().error);
        return;
    }
    const std::vector<BtDevice> devices = bt.devices().devices;
    // The super-mode question is asked once, before any device is connected.
    const bool superMode = agreeToSuperMode(ctx, devices);

    progress.setCaption(QStringLiteral("Čtu zařízení bluetooth"));
    progress.setSecondVisible(true);
    progress.setMaximum(Gauge::Main, static_cast<int>(devices.size()));
    progress.setPosition(Gauge::Main, 0);
    progress.show();
    bool reportedMissing = false;
    for (size_t i = 0; i < devices.size(); ++i) {
        const BtDevice& device = devices[i];
        if (IsControllerDeviceClass(device.classOfDevice)) {
            // The serial-port service is looked up by its class; channel 1 is only the fallback.
            if (bt.createBinding(device.address, 1)) {
                progress.setCaption(QStringLiteral("Čtu zařízení bluetooth ") + device.address);
                if (bt.connect())
                    readBluetoothDevice(ctx, device, superMode, reportedMissing);
                else if (bt.binding() && bt.binding()->error() != BTSerialPortBinding::kCannotConnect)
                    ctx.ui.showError(bt.binding()->error());
                // Disconnects after every bound device, whether it was read or not.
                bt.disconnect();
            }
        }
        // The gauge counts every found device, controller or not; closing the window stops the
        // search.
        progress.setPosition(Gauge::Main, static_cast<int>(i + 1));
        if (!progress.shown())
            break;
    }
    progress.hide();
    progress.setSecondVisible(false);
    ctx.unitListChanged();
}

// On USB it ends configuration for the selected or first unit. On Bluetooth it connects to each
// listed unit in turn and sends level 0, skipping units it cannot reach; selectedUnit is left at
// the last unit reached. For any adapter the stored access level is reset.
void EndConfigAllUnitsDirect(DeviceContext& ctx) {
    const int kind = ctx.link.adapterKind();
    if (kind == AdapterArdel2015Usb && !ctx.units.empty()) {
        EndConfigDirect(ctx, selectedOrFirst(ctx));
    } else if (kind == AdapterBluetooth) {
        ctx.bluetooth.closeSocket();
        for (size_t i = 0; i < ctx.units.size(); ++i) {
            if (!ctx.bluetooth.connectListed(ctx.units[i].btAddress))
                continue;
            ctx.selectedUnit = i;
            ArdelLink(ctx.link, ctx.bus, ctx.ui).ArdelShortCommand(ctx.units[i].id, kShortLevel, 0);
            ctx.bluetooth.closeSocket();
        }
        ctx.bluetooth.closeSocket();
    }
    ctx.setAccessLevel(0);
}

// resultFlag starts false, so a missing adapter, an empty list or an Abort leaves it false. Config
// is written before cards. The flag ends true only when every wanted part was Done, including when
// no part was wanted.
void WriteAllUnitsArdel2015Usb(DeviceContext& ctx) {
    ctx.resultFlag = false;
    if (!ctx.devices.FindHardware() || ctx.units.empty())
        return;
    TimerOff timerOff(ctx);
    const size_t index = selectedOrFirst(ctx);
    bool all = true;
    const struct {
        bool wanted;
        UnitPart part;
        const char* question;
    } steps[] = {
        {ctx.options.config, UnitPart::Config, "Chyba při zápisu konfigurace. Opakovat?"},
        {ctx.options.cards, UnitPart::Cards, "Chyba při zápisu karet. Opakovat?"},
    };
    for (const auto& step : steps) {
        if (!step.wanted)
            continue;
        const Flow flow = writePart(ctx, index, step.part, QString::fromUtf8(step.question));
        if (flow == Flow::Abort)
            return;
        all = all && flow == Flow::Done;
    }
    // With autoEnd the selected unit gets short command 5 with level 0, as EndConfigDirect sends;
    // an Abort returns before this.
    if (ctx.options.autoEnd)
        ArdelLink(ctx.link, ctx.bus, ctx.ui).ArdelShortCommand(ctx.units[index].id, kShortLevel, 0);
    ctx.resultFlag = all;
}

} // namespace vesk
