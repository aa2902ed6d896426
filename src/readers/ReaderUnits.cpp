/*
 * Guards and prepares the unit that a reader window works on. Each index is checked against the
 * unit list, and a missing or out-of-range selection is reported as a lost selection.
 * PrepareReaderRead and ClearReaderAccess both run PrepareUnit under the list's password before
 * using the bus. ClearReaderAccess then clears access and leaves configuration mode, and
 * FinishReaderTransfer closes a transfer by hiding the progress window.
 */
#include "readers/ReaderUnits.h"

#include "link/AdapterKinds.h"
#include "session/DeviceContext.h"
#include "session/PrepareUnit.h"

namespace vesk {

QString LostSelectionText() {
    return QStringLiteral("Došlo k neočekávané chybě:MainListBox ztratil vybranou položku");
}

QString WrongRecordText() {
    return QStringLiteral("Došlo k neočekávané chybě:Ztráta pointeru nebo neplatný typ");
}

std::optional<QString> ReaderUnitCheck(const UnitList& units, std::optional<size_t> selected, int type) {
    if (!selected || *selected >= units.size())
        return LostSelectionText();
    const TSeznamZarizeni& unit = units[*selected];
    // The type must agree three ways: the list record's type, the presence of a settings record,
    // and that settings record's own unit type.
    if (unit.type != type || !unit.settings || unit.settings->unitType() != type)
        return WrongRecordText();
    return std::nullopt;
}

bool ClearReaderAccess(DeviceContext& ctx, size_t index, int type) {
    if (index >= ctx.units.size()) {
        ctx.ui.showError(LostSelectionText());
        return false;
    }
    const int id = ctx.units[index].id;
    Progress& progress = ctx.ui.progress();
    progress.setCaption(QStringLiteral("Inicializuji"));
    // A local copy is used because PrepareUnit takes the password by reference; unlike
    // PrepareReaderRead, this path does not store the accepted password back into the list.
    QString password = ctx.units[index].password;
    if (!PrepareUnit(ctx, id, type, password))
        return false;
    progress.setCaption(QStringLiteral("Odstraňuji"));
    const bool cleared = ctx.bus.ClearUnitAccess(id) == BusOk;
    // LeaveConfig is called whatever ClearUnitAccess returned, before the result is reported.
    ctx.bus.LeaveConfig(id);
    progress.hide();
    if (!cleared)
        ctx.ui.showError(QStringLiteral("Chyba při nastavení výchozí konfigurace"));
    return cleared;
}

std::optional<int> PrepareReaderRead(DeviceContext& ctx, size_t index, int type) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return std::nullopt;
    if (index >= ctx.units.size()) {
        ctx.ui.showError(LostSelectionText());
        return std::nullopt;
    }
    const int id = ctx.units[index].id;
    // PrepareUnit may hand back another password than the one it was given; only after it succeeds
    // is that password stored in the list.
    QString accepted = ctx.units[index].password;
    if (!PrepareUnit(ctx, id, type, accepted))
        return std::nullopt;
    ctx.units[index].password = accepted;
    return id;
}

bool FinishReaderTransfer(DeviceContext& ctx, const std::optional<QString>& failed) {
    ctx.ui.progress().hide();
    if (failed)
        ctx.ui.showError(*failed);
    // True exactly when no failure message was given.
    return !failed;
}

} // namespace vesk
