/*
 * Changes a bus unit's ID and keeps the unit list in step with the bus. The changers first check
 * the adapter and the list. They then ask QueryUnitType whether a unit already answers at the
 * target ID, and finally send kChangeId to the old ID through sendIdChange and wait for the
 * accepted answer. Only after that answer does the record take the new ID and unitListChanged()
 * fire. NewIdIsFree runs the same bus probe after the record was edited, and puts the old ID back
 * when the new one is taken.
 */
#include "session/UnitIdChange.h"

#include "link/AdapterKinds.h"
#include "session/DeviceContext.h"
#include "unitlist/UnitTypeRegistry.h"

#include <array>

namespace vesk {

namespace {
// This timeout is used both for the confirmation wait and for the message read after EnterConfig.
constexpr int kIdChangeWaitMs = 1000;

// [1, old, 255, 8, 0, 24, new, check] -> answer 7 from the old ID.
bool sendIdChange(DeviceContext& ctx, int oldId, int newId) {
    // The request goes to the old ID, because the unit still answers there until the change is
    // done. The accepted answer is then expected from oldId as well.
    const std::array<uint8_t, 2> body{bus::cmd::kChangeId, static_cast<uint8_t>(newId)};
    ctx.bus.SendBusMessage(
        MakeBusMessage(bus::kTypeRequest, static_cast<uint8_t>(oldId), bus::kPcAddress, 0, body),
        frame::kCollectAnswer);
    Reply a;
    return ctx.bus.WaitAnswer(bus::answer::kAccepted, oldId, kIdChangeWaitMs, a, true);
}

// Both limits are inclusive.
bool validId(int id) {
    return id >= UnitList::kMinId && id <= UnitList::kMaxId;
}

// The reader windows' ID change; the two callers differ in how they word a bad ID.
bool changeReaderIdOnBus(DeviceContext& ctx, size_t index, int newId, int type, const QString& badIdText) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui) || index >= ctx.units.size())
        return false;
    if (!validId(newId)) {
        ctx.ui.showError(badIdText);
        return false;
    }
    // The list is checked before the bus, so an ID that is already listed causes no bus traffic.
    if (ctx.units.findId(newId)) {
        ctx.ui.showError(QStringLiteral("Zařízení s tímto číslem již existuje na seznamu"));
        return false;
    }
    ctx.link.purge();
    if (!ctx.bus.ResetConfigurator(Bus::kResetAttempts)) {
        ctx.ui.showError(QStringLiteral("USB konfigurátor neodpovídá, zkuste to znovu"));
        return false;
    }
    // QueryUnitType yields either the answering unit's type or one of the Bus status codes. Only
    // BusNoAnswer means the ID is free. For example, a reader already at newId returns its type
    // and ends in the "existuje v systému" branch.
    const int answered = ctx.bus.QueryUnitType(newId);
    if (answered == BusShortOnLineD) {
        ctx.ui.showError(QStringLiteral("Zkrat na lince D"));
        return false;
    }
    if (answered == BusNotReady) {
        ctx.ui.showError(LinkFailureText());
        return false;
    }
    if (answered != BusNoAnswer) {
        ctx.ui.showError(QStringLiteral("Zařízení s číslem %1 existuje v systému").arg(newId));
        return false;
    }
    // The old ID comes from the record. After a one-second pause, EnterConfig addresses the unit
    // at oldId. Whatever message arrives within kIdChangeWaitMs is read and dropped before the
    // change command is sent.
    const int oldId = ctx.units[index].id;
    ctx.clock.sleepMs(1000);
    ctx.bus.EnterConfig(oldId);
    Reply ignored;
    ctx.bus.WaitMessage(0, 0, kIdChangeWaitMs, ignored);
    if (!sendIdChange(ctx, oldId, newId)) {
        ctx.ui.showError(QStringLiteral("Žádné zařízení nepotvrdilo změnu ID"));
        return false;
    }
    // If the user declines, the list is left untouched and the result is false, even though the
    // unit on the bus already answers at newId.
    if (ctx.ui.ask(QStringLiteral("Nové ID úspěšně zavedeno\r\nChcete ho přidat do seznamu?"), Buttons::YesNo,
                   MessageKind::Information) != Answer::Yes)
        return false;
    // The unit has left its old ID: its entry goes with it, settings and all, rather than a second
    // entry with an empty record joining one that names an ID nobody answers at.
    TSeznamZarizeni& unit = ctx.units[index];
    unit.id = newId;
    // An existing settings record is kept. A new one is made from the registry only when the
    // record has none and `type` is registered.
    if (!unit.settings)
        if (const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(type))
            unit.settings = entry->newSettings();
    ctx.unitListChanged();
    return true;
}
} // namespace

bool ChangeIdByJumper(DeviceContext& ctx, size_t index, int newId, int type) {
    return changeReaderIdOnBus(ctx, index, newId, type, QStringLiteral("Nové ID smí být v rozsahu 0-254!"));
}

// By the time this is called the record already holds the new ID, so newId is read from it and
// oldId comes from the caller.
bool NewIdIsFree(DeviceContext& ctx, UnitList& units, size_t index, int oldId) {
    const int newId = units[index].id;
    if (newId == oldId)
        return true;
    const int answered = ctx.bus.QueryUnitType(newId);
    if (answered == BusNoAnswer)
        return true;
    ctx.ui.progress().hide();
    if (answered == BusShortOnLineD)
        ctx.ui.showError(QStringLiteral("Zkrat na lince D"));
    else if (answered == BusNotReady)
        ctx.ui.showError(LinkFailureText());
    else
        ctx.ui.showError(QStringLiteral("Zařízení s číslem %1 existuje v systému").arg(newId));
    units[index].id = oldId;
    ctx.unitListChanged();
    return false;
}

bool ChangeArdelId(DeviceContext& ctx, size_t index, int newId) {
    if (ctx.link.adapterKind() != AdapterConfigurator) {
        ctx.ui.showError(QStringLiteral("Tato funkce funguje jen přes konfigurátor Vesk"));
        return false;
    }
    if (index >= ctx.units.size())
        return false;
    if (!validId(newId)) {
        ctx.ui.showError(QStringLiteral("Nové ID smí být v rozsahu 1-254!"));
        return false;
    }
    if (ctx.units.findId(newId, index)) {
        ctx.ui.showError(QStringLiteral("ID již v seznamu existuje"));
        return false;
    }
    // Unlike the jumper path, there is no configurator reset and no EnterConfig step here. The
    // query and the change command go straight to the bus.
    const int answered = ctx.bus.QueryUnitType(newId);
    if (answered == BusNotReady) {
        ctx.ui.showError(LinkFailureText());
        return false;
    }
    if (answered != BusNoAnswer) {
        ctx.ui.showError(QStringLiteral("ID již v systému existuje"));
        return false;
    }
    TSeznamZarizeni& unit = ctx.units[index];
    const int oldId = unit.id;
    if (!sendIdChange(ctx, oldId, newId)) {
        ctx.ui.showError(QStringLiteral("Žádné zařízení nepotvrdilo změnu ID"));
        return false;
    }
    unit.id = newId;
    // The configuration block names the bus ID too; a later configuration write must not move the
    // controller back.
    if (unit.config.DevID == oldId)
        unit.config.DevID = newId;
    ctx.ui.showInfo(QStringLiteral("Nové ID zařízení úspěšně změněno"));
    ctx.unitListChanged();
    return true;
}

} // namespace vesk
