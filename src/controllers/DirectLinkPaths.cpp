/*
 * Carries the shell's operations for a controller on a direct link. It builds the link object with
 * Bluetooth recovery, connects and closes Bluetooth sockets around a unit, and reads card and
 * record slots. It also writes the selected unit's parts through the registry routines and ends
 * configuration for one unit or all units. Card reads through the configurator go by 32-byte
 * memory reads and log in again at most once per failing slot. The end-of-configuration paths
 * reset the access level to 0.
 */
#include "controllers/DirectLinkPaths.h"

#include "session/BlockTransfer.h"
#include "session/DeviceContext.h"
#include "controllers/DirectLinkInternals.h"
#include "session/SessionQuestions.h"
#include "unitlist/UnitTypeRegistry.h"
#include "controllers/ControllerAccess.h"

#include <algorithm>
#include <array>

namespace vesk {

using namespace direct;

namespace direct {

bool validIndex(const DeviceContext& ctx, size_t index) {
    return index < ctx.units.size();
}

} // namespace direct

namespace {

// Both callers check first that the list is not empty; the choice is stored back as the selection.
size_t selectedOrFirst(DeviceContext& ctx) {
    size_t index = ctx.selectedUnit.value_or(0);
    if (index >= ctx.units.size())
        index = 0;
    ctx.selectedUnit = index;
    return index;
}

enum class Flow { Done, NotDone, Abort };

// One part written through the controller type's routine, asked again after a failure (with
// StopCB): Yes repeats it, No goes on, Abort ends the whole action.
Flow writePart(DeviceContext& ctx, size_t index, UnitPart part, const QString& question) {
    // The write routine always comes from the UnitArdel2015 entry, whatever the record's type.
    const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(UnitArdel2015);
    const TSeznamZarizeni& unit = ctx.units[index];
    // Without a routine a warning is shown, and the part counts as not written without asking.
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
        // Any answer other than Yes or Abort goes on to the next part.
        switch (AskRetrySkipAbort(ctx, question)) {
        case Answer::Yes:
            continue;
        case Answer::Abort:
            return Flow::Abort;
        default:
            return Flow::NotDone;
        }
    }
}

ArdelSlotRead readCardsThroughConfigurator(DeviceContext& ctx, size_t index, int count) {
    ArdelSlotRead result;
    Progress& progress = ctx.ui.progress();
    const Gauge gauge = progress.loopGauge();
    // A negative count gives a gauge of 0 and no reads.
    progress.setMaximum(gauge, std::max(count, 0));
    progress.setPosition(gauge, 0);
    bool loggedInAgain = false;
    for (int i = 0; i < count;) {
        const int id = ctx.units[index].id;
        // Slot 3, for example, is at 1024 + 96 = 1120.
        const uint32_t address = 1024 + 32 * static_cast<uint32_t>(i);
        std::array<uint8_t, 32> slot{};
        // Bit 7 of the access level selects the enciphered read with the current code table and
        // login key.
        const bool enciphered = (ctx.accessLevel() & 0x80) != 0;
        const int got = ReadMemory32(ctx.bus, id, address, slot, enciphered ? 2 : 0, 32,
                                     Memory32Cipher{&ctx.currentCodeTable, ctx.loginKey}, false);
        if (got == 0) {
            // One new login per slot: a controller that still does not answer ends the read.
            if (loggedInAgain || !ctx.options.stopOnError || !GetRights(ctx, index, 3))
                break;
            // The slot is read again without advancing i; the flag is cleared after a good slot,
            // so each slot gets one fresh login.
            loggedInAgain = true;
            continue;
        }
        loggedInAgain = false;
        // Only the bytes actually read (got) are kept for a slot that holds a card.
        if (slot[0] != 0xFF)
            result.entries.push_back({i, address, std::vector<uint8_t>(slot.begin(), slot.begin() + got)});
        // status counts the slots read so far, so a break reports how far the read got.
        result.status = ++i;
        progress.setPosition(gauge, i);
        // Closing the progress window stops the read after the current slot.
        if (!progress.shown())
            break;
    }
    return result;
}

} // namespace

// The callback keeps ctx by reference, so the link must not outlive the context.
ArdelLink ArdelLinkFor(DeviceContext& ctx, size_t index) {
    ArdelLink ardel(ctx.link, ctx.bus, ctx.ui);
    ardel.recoverBluetooth = [&ctx, index] { return ReinitialiseBluetooth(ctx, index); };
    return ardel;
}

// For other adapters, bad indexes or other types it does nothing and returns true, so callers can
// run it before any request.
bool ReinitialiseBluetooth(DeviceContext& ctx, size_t index) {
    if (ctx.link.adapterKind() != AdapterBluetooth || !validIndex(ctx, index) ||
        ctx.units[index].type != UnitArdel2015)
        return true;
    ArdelLink ardel(ctx.link, ctx.bus, ctx.ui);
    if (ardel.ArdelInit(UnitArdel2015))
        return true;
    ctx.bluetooth.closeSocket();
    if (!ctx.bluetooth.connectListed(ctx.units[index].btAddress))
        return false;
    // After a reconnect, this second ArdelInit decides the result.
    return ardel.ArdelInit(UnitArdel2015);
}

void BluetoothBeforeOpenUnit(DeviceContext& ctx, size_t) {
    if (ctx.link.adapterKind() == AdapterBluetooth)
        ctx.bluetooth.closeSocket();
}

bool BluetoothAfterOpenUnit(DeviceContext& ctx, size_t index) {
    if (ctx.link.adapterKind() != AdapterBluetooth || !validIndex(ctx, index) ||
        ctx.units[index].type != UnitArdel2015)
        return false;
    // False when the connection fails; for other adapters or types nothing is connected.
    return ctx.bluetooth.connectListed(ctx.units[index].btAddress);
}

bool ConnectUnitBluetooth(DeviceContext& ctx, size_t index) {
    BluetoothBeforeOpenUnit(ctx, index);
    return BluetoothAfterOpenUnit(ctx, index);
}

void BluetoothClose(DeviceContext& ctx) {
    if (ctx.link.adapterKind() == AdapterBluetooth)
        ctx.bluetooth.closeSocket();
}

ArdelSlotRead ReadArdel2015Cards(DeviceContext& ctx, size_t index, int count) {
    if (!validIndex(ctx, index))
        return {};
    if (ctx.link.adapterKind() == AdapterConfigurator)
        return readCardsThroughConfigurator(ctx, index, count);
    return ArdelLinkFor(ctx, index).ArdelReadCards(ctx.units[index].id, count);
}

ArdelSlotRead ReadArdel2015Records(DeviceContext& ctx, size_t index, int memoryType) {
    if (!validIndex(ctx, index))
        return {};
    return ArdelLinkFor(ctx, index).ArdelReadRecords(ctx.units[index].id, memoryType);
}

void EndConfigDirect(DeviceContext& ctx, size_t index) {
    // An invalid index sends nothing but still resets the level.
    if (validIndex(ctx, index)) {
        ReinitialiseBluetooth(ctx, index);
        if (ctx.link.adapterKind() == AdapterArdel2015Usb)
            ctx.link.purge();
        ArdelLink(ctx.link, ctx.bus, ctx.ui)
            .ArdelShortCommand(ctx.units[index].id, bus::shortcmd::kLevel, bus::shortcmd::kEndConfiguration);
    }
    ctx.setAccessLevel(0);
}

void EndConfigAllUnitsDirect(DeviceContext& ctx) {
    const int kind = ctx.link.adapterKind();
    // USB reaches one controller, so only the selected unit (or the first) is ended.
    if (kind == AdapterArdel2015Usb && !ctx.units.empty()) {
        EndConfigDirect(ctx, selectedOrFirst(ctx));
    } else if (kind == AdapterBluetooth) {
        // Each listed unit's address is connected in turn, that unit becomes the selection, the
        // end command is sent and the socket is closed. Units that do not connect are skipped.
        ctx.bluetooth.closeSocket();
        for (size_t i = 0; i < ctx.units.size(); ++i) {
            if (!ctx.bluetooth.connectListed(ctx.units[i].btAddress))
                continue;
            ctx.selectedUnit = i;
            ArdelLink(ctx.link, ctx.bus, ctx.ui)
                .ArdelShortCommand(ctx.units[i].id, bus::shortcmd::kLevel, bus::shortcmd::kEndConfiguration);
            ctx.bluetooth.closeSocket();
        }
        ctx.bluetooth.closeSocket();
    }
    ctx.setAccessLevel(0);
}

bool WriteAllUnitsArdel2015Usb(DeviceContext& ctx) {
    // Nothing is written without hardware or units.
    if (!ctx.devices.FindHardware() || ctx.units.empty())
        return false;
    DeviceListTimerOff timerOff(ctx);
    const size_t index = selectedOrFirst(ctx);
    bool all = true;
    // Configuration goes before cards, each only when its option is set.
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
        // Abort returns at once, skipping the automatic end of configuration.
        if (flow == Flow::Abort)
            return false;
        // A part that was not written makes the result false, but the next part is still tried.
        all = all && flow == Flow::Done;
    }
    // The end command goes only to the unit that was written.
    if (ctx.options.autoEnd)
        ArdelLink(ctx.link, ctx.bus, ctx.ui)
            .ArdelShortCommand(ctx.units[index].id, bus::shortcmd::kLevel, bus::shortcmd::kEndConfiguration);
    return all;
}

} // namespace vesk
