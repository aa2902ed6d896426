/*
 * Runs the step-by-step search and read for each adapter kind, chosen in StepSearchAndRead. On the
 * configurator bus, it either re-reads the controllers already listed, keeping the list and its
 * order, or asks each ID 1..254 for its type and reads every handled unit as soon as it is listed.
 * A version 1 controller on its own USB port replaces the list with a single unit at ID 1, whose
 * card capacity comes from the version reply. The 2015 USB and Bluetooth kinds go to the
 * direct-link functions.
 */
#include "session/DeviceContext.h"
#include "controllers/DirectLinkPaths.h"
#include "shell/ShellInternals.h"
#include "shell/ShellOperations.h"
#include "session/SessionQuestions.h"
#include "unitlist/UnitTypeRegistry.h"
#include "link/ArdelV1Protocol.h"
#include "link/AdapterKinds.h"
#include "link/UnitTypes.h"

namespace vesk {

namespace {
// Card capacity is the memory size divided by this, so 4096 bytes give 128 cards.
constexpr int kCardSlotBytes = 32;
constexpr int kLastId = 254;

bool isController(int type) {
    return UnitTypeRegistry::instance().isController(type);
}

// Re-reading the listed controllers ("Vyhledávat" unchecked): the list and its order stay.
bool rereadListed(DeviceContext& ctx) {
    Progress& progress = ctx.ui.progress();
    progress.setMaximum(Gauge::Main, static_cast<int>(ctx.units.size()));
    progress.setPosition(Gauge::Main, 0);
    progress.show();
    bool all = true;
    for (size_t i = 0; i < ctx.units.size(); ++i) {
        const int id = ctx.units[i].id;
        const int type = ctx.bus.QueryUnitType(id);
        // A listed controller is read only when its ID still answers with the same controller
        // type. A changed type or no answer counts as a failure, while listed non-controllers are
        // passed over without one.
        if (isController(type) && type == ctx.units[i].type) {
            const QString name = ctx.bus.ReadUnitName(id);
            if (!name.isEmpty())
                ctx.units[i].name = name;
            CheckControllerVersion(ctx, id);
            ctx.units[i].cardCapacity = static_cast<int32_t>(ctx.bus.ReadMemorySize(id) / kCardSlotBytes);
            // The read is evaluated before the &&, so every controller is read even after an
            // earlier failure.
            all = ReadControllerParts(ctx, i) && all;
            if (ctx.options.autoEnd)
                ctx.bus.EndConfiguration(id);
            ctx.unitListChanged();
        } else if (isController(ctx.units[i].type)) {
            all = false;
        }
        progress.setPosition(Gauge::Main, static_cast<int>(i));
        // Closing the progress window stops the re-read and makes the result false.
        if (!progress.shown()) {
            all = false;
            break;
        }
    }
    return all;
}

// Asking every ID in turn; each unit of a handled type is listed and read at once.
bool searchById(DeviceContext& ctx) {
    Progress& progress = ctx.ui.progress();
    ctx.units.clear();
    ctx.unitListChanged();
    progress.setMaximum(Gauge::Main, kLastId);
    progress.setPosition(Gauge::Main, 0);
    progress.setSecondVisible(true);
    progress.show();
    bool all = true;
    for (int id = 1; id <= kLastId; ++id) {
        const int type = ctx.bus.QueryUnitType(id, 1);
        if (IsHandledUnitType(type)) {
            ctx.units.appendFoundUnit(id, type);
            ctx.unitListChanged();
            // The new unit is last in the list, so its index is size()-1. ReadUnit is evaluated
            // first, so a failed read does not stop later units from being read.
            all = ReadUnit(ctx, ctx.units.size() - 1) && all;
        }
        progress.setPosition(Gauge::Main, id);
        // Closing the progress window ends the walk at that ID with false.
        if (!progress.shown()) {
            all = false;
            break;
        }
    }
    return all;
}

bool stepSearchBus(DeviceContext& ctx) {
    // A failed FindHardware returns here without a message of its own.
    if (!ctx.devices.FindHardware())
        return false;
    if (!ctx.link.ready()) {
        ctx.ui.showError(LinkFailureText());
        return false;
    }
    DeviceListTimerOff timerOff(ctx);
    ctx.ui.progress().setCaption(QStringLiteral("Prohledávám systém"));
    // The listed units are re-read only when searching is switched off and a list already exists;
    // an empty list is always searched.
    const bool all = !ctx.options.search && !ctx.units.empty() ? rereadListed(ctx) : searchById(ctx);
    ctx.ui.progress().hide();
    return all;
}

// A version 1 controller on its own USB port: the list becomes that one controller.
bool stepSearchV1Usb(DeviceContext& ctx) {
    if (!ctx.link.ready()) {
        ctx.ui.showError(LinkFailureText());
        return false;
    }
    DeviceListTimerOff timerOff(ctx);
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Prohledávám systém"));
    progress.setSecondVisible(false);
    progress.show();
    ctx.units.clear();
    // The unit is listed before reading so that the config reader finds it at index 0.
    ctx.units.appendFoundUnit(1, UnitArdelV1);
    ctx.unitListChanged();

    bool ok = true;
    if (ctx.options.config) {
        const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(UnitArdelV1);
        if (entry && entry->readPart) {
            ok = entry->readPart(ctx, ctx.units, 0, UnitPart::Config);
        } else {
            ctx.ui.showWarning(QStringLiteral("Zařízení %1: čtení konfigurace zatím není k dispozici, nebylo "
                                              "načteno.")
                                   .arg(ctx.units[0].id));
            ok = false;
        }
    }
    // Configuration is ended before the version query.
    if (ctx.options.autoEnd)
        EndV1Config(ctx.link);

    const std::optional<V1Version> version = QueryV1Version(ctx.link);
    progress.hide();
    // Without a version reply the read is undone: the list is emptied again and false is returned,
    // even when the config read succeeded.
    if (!version) {
        ctx.ui.showError(QStringLiteral("Čtení dat selhalo"));
        ctx.units.clear();
        ctx.unitListChanged();
        return false;
    }
    if (!version->supported())
        ctx.ui.showWarning(
            QStringLiteral("Nekompatibilní verze firmware!\r\nJsou možná dvě řešení:\r\na) Použijte "
                           "starší ovládací program\r\nb) Proveďte upgrade firmwaru na verzi "
                           "13.8.2012 a novější"));
    TSeznamZarizeni& unit = ctx.units[0];
    unit.type = UnitArdelV1;
    unit.btAddress.clear();
    // The capacity comes from the version reply, not from a memory size as on the bus.
    unit.cardCapacity = version->capacity;
    ctx.unitListChanged();
    return ok;
}
} // namespace

bool StepSearchAndRead(DeviceContext& ctx) {
    switch (ctx.link.adapterKind()) {
    case AdapterConfigurator:
        return stepSearchBus(ctx);
    case AdapterArdelV1Usb:
        return stepSearchV1Usb(ctx);
    case AdapterArdel2015Usb:
        return StepSearchArdel2015Usb(ctx);
    case AdapterBluetooth:
        return BluetoothSearch(ctx);
    // With no adapter the search fails silently; unknown kinds get an error message.
    case AdapterNone:
        return false;
    default:
        ctx.ui.showError(UnsupportedAdapterText());
        return false;
    }
}

} // namespace vesk
