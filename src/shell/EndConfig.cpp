/*
 * Takes every listed unit out of configuration mode in the way the link's adapter kind needs, then
 * drops the session's access level to 0. Over the configurator, each unit gets the ending its
 * type's registry entry names, and the user is asked whether to repeat a failed one. A version 1
 * USB controller gets one end command. The 2015 USB and Bluetooth kinds hand the work to
 * EndConfigAllUnitsDirect.
 */
#include "controllers/DirectLinkPaths.h"
#include "link/ArdelV1Protocol.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "session/SessionQuestions.h"
#include "shell/ShellOperations.h"
#include "unitlist/UnitTypeRegistry.h"

namespace vesk {

namespace {

// A type missing from the registry gets Nothing, so endUnit treats it as already ended.
EndConfiguration endingOf(int type) {
    const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(type);
    return entry ? entry->endConfiguration : EndConfiguration::Nothing;
}

// One unit over the configurator; true when it was told (or has nothing to be told).
bool endUnit(DeviceContext& ctx, const TSeznamZarizeni& unit) {
    switch (endingOf(unit.type)) {
    case EndConfiguration::Restart:
        return ctx.bus.RestartUnit(unit.id);
    case EndConfiguration::ShortCommand:
        return ctx.bus.EndConfiguration(unit.id);
    case EndConfiguration::LeaveConfig:
        return ctx.bus.LeaveConfig(unit.id) == BusOk;
    case EndConfiguration::Nothing:
        break;
    }
    return true;
}

// Units that end by restart are not offered a retry: a failed restart counts as not done at once.
bool retried(int type) {
    return endingOf(type) != EndConfiguration::Restart;
}

// False when the user aborted or a unit stayed in configuration mode.
bool endAllOverBus(DeviceContext& ctx) {
    bool all = true;
    for (size_t i = 0; i < ctx.units.size(); ++i) {
        const TSeznamZarizeni& unit = ctx.units[i];
        for (;;) {
            if (endUnit(ctx, unit))
                break;
            if (!retried(unit.type)) {
                all = false;
                break;
            }
            // Yes repeats the same unit. Abort stops the whole loop with false. Any other answer
            // moves on with the unit counted as failed.
            const Answer a = AskRetrySkipAbort(
                ctx, QStringLiteral("Chyba příkazu ukončení konfigurace pro zařízení ID=%1.\r\nOpakovat?")
                         .arg(unit.id));
            if (a == Answer::Yes)
                continue;
            all = false;
            if (a == Answer::Abort)
                return false;
            break;
        }
    }
    return all;
}
} // namespace

bool EndConfigAllUnits(DeviceContext& ctx) {
    bool done = false;
    switch (ctx.link.adapterKind()) {
    case AdapterConfigurator:
        done = endAllOverBus(ctx);
        break;
    case AdapterArdelV1Usb:
        // Only a missing reply counts as a failure here; any other status is taken as done.
        done = EndV1Config(ctx.link) != V1Status::NoReply;
        break;
    case AdapterArdel2015Usb:
    case AdapterBluetooth:
        EndConfigAllUnitsDirect(ctx);
        done = true;
        break;
    default:
        break;
    }
    // This runs for every adapter kind, including the unsupported ones that return false.
    ctx.setAccessLevel(0);
    return done;
}

} // namespace vesk
