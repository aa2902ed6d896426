/*
 * Runs the version 1 window's one-shot commands, each guarded by an index check, the link, or the
 * adapter kind. CheckV1Existence splits by adapter: on the controller's USB port it queries the
 * version, and through the configurator it runs the bus unit check and then the version query.
 * Both paths refuse firmware older than the supported date. The erase and super-mode commands
 * delegate to shared helpers and only add the preconditions and the error text.
 */
#include "controllers/ardel1/ArdelV1Commands.h"

#include "controllers/AccessRecordOperations.h"
#include "controllers/ArdelV1Erase.h"
#include "controllers/ControllerAccess.h"
#include "controllers/ardel1/ArdelV1Operations.h"
#include "link/AdapterKinds.h"
#include "link/ArdelV1Protocol.h"
#include "link/UnitTypes.h"
#include "session/BlockTransfer.h"
#include "session/DeviceContext.h"

#include <algorithm>

namespace vesk {

namespace {

const QString kNoRights = QStringLiteral("Nemáte oprávnění");
const QString kUsbFailure = QStringLiteral("Chyba USB rozhraní");
const QString kReadFailed = QStringLiteral("Čtení dat selhalo");
const QString kUpgradeAdvice =
    QStringLiteral("Jsou možná dvě řešení:\r\na) Použijte starší ovládací program\r\nb) Proveďte upgrade "
                   "firmwaru na verzi 13.8.2012 a novější");

// Packs a date into one comparable number. For example, 13.8.2012 gives 2012 × 384 + 8 × 32 + 13 =
// 772877, and any later date gives a larger value.
int dateValue(int day, int month, int year) {
    return year * 384 + month * 32 + day;
}

} // namespace

bool V1FirmwareDateSupported(int day, int month, int year) {
    return dateValue(day, month, year) >=
           dateValue(kV1OldestFirmwareDay, kV1OldestFirmwareMonth, kV1OldestFirmwareYear);
}

bool RequireV1Adapter(DeviceContext& ctx) {
    const int kind = ctx.link.adapterKind();
    if (kind == AdapterConfigurator || kind == AdapterArdelV1Usb)
        return true;
    ctx.ui.showWarning(QString::fromUtf8(kV1IncompatibleHardware));
    return false;
}

bool EnsureV1Link(DeviceContext& ctx) {
    if (ctx.link.ready())
        return true;
    // After FindHardware the link is tested again, because finding hardware alone does not make
    // the link ready.
    if (ctx.devices.FindHardware() && ctx.link.ready())
        return true;
    ctx.ui.showError(kUsbFailure);
    return false;
}

bool CheckV1Existence(DeviceContext& ctx, size_t index) {
    if (index >= ctx.units.size() || !RequireV1Adapter(ctx))
        return false;
    if (ctx.link.adapterKind() == AdapterArdelV1Usb) {
        const std::optional<V1Version> v = QueryV1Version(ctx.link);
        if (!v) {
            // The unit list stays: it may hold edits not yet saved.
            ctx.ui.showError(kReadFailed);
            return false;
        }
        // The version text is built once and used both in the rejection message and in the
        // confirmation message.
        const QString text = QStringLiteral("Verze:%1.%2.%3").arg(v->day).arg(v->month).arg(v->year);
        if (!V1FirmwareDateSupported(v->day, v->month, v->year)) {
            ctx.ui.showError(QStringLiteral("Nekompatibilní verze firmware (") + text +
                             QStringLiteral(")!\r\n") + kUpgradeAdvice);
            return false;
        }
        ctx.ui.showInfo(QStringLiteral("Přístupový systém verze ") + text);
        return true;
    }
    // On the bus path the unit is addressed by its configured ID, not by its position in the list.
    const int unit = ctx.units[index].id;
    if (!ctx.bus.CheckUnit(unit, UnitArdelV1, QStringLiteral("Přístupový systém Vesk")))
        return false;
    const UnitVersion v = ctx.bus.QueryVersion(unit);
    if (v.result != BusOk) {
        ctx.ui.showError(QStringLiteral("Verze nenalezena..."));
        return false;
    }
    if (!V1FirmwareDateSupported(v.day, v.month, v.year)) {
        ctx.ui.showError(QStringLiteral("Nekompatibilní verze firmware zařízení!\r\n") + kUpgradeAdvice);
        return false;
    }
    return true;
}

bool V1SuperModeCommand(DeviceContext& ctx, size_t index) {
    if (index >= ctx.units.size() || !EnsureV1Link(ctx) || !RequireV1Adapter(ctx))
        return false;
    // Every refusal, timeout or missing key file from EnterSuperMode ends in the same "Nemáte
    // oprávnění" message.
    if (EnterSuperMode(ctx, index))
        return true;
    ctx.ui.showError(kNoRights);
    return false;
}

bool EraseV1RecordsCommand(DeviceContext& ctx, size_t index) {
    if (index >= ctx.units.size() || !EnsureV1Link(ctx) || !RequireV1Adapter(ctx))
        return false;
    return EraseAccessRecords(ctx, index, ControllerVersion::V1);
}

bool EraseV1CardsCommand(DeviceContext& ctx, size_t index) {
    if (index >= ctx.units.size() || !EnsureV1Link(ctx))
        return false;
    if (ctx.link.adapterKind() != AdapterArdelV1Usb) {
        ctx.ui.showWarning(QStringLiteral("Tato funkce je určena jen pro přístup do Ardel pomocí USB"));
        return false;
    }
    // The super-mode attempt's result is not checked; the erase below decides success.
    TryV1SuperMode(ctx.link);
    // The capacity the controller reports is used when positive; otherwise the record's stored
    // capacity sizes the erase.
    const int capacity = ReadV1Capacity(ctx, index);
    const V1EraseResult r =
        EraseV1Cards(ctx.link, ctx.ui, capacity > 0 ? capacity : ctx.units[index].cardCapacity);
    // The record's table stays: it is what the user edits and writes back.
    return r == V1EraseResult::Done;
}

} // namespace vesk
