/*
 * Device entry points for RT37 units. Each one fails: ReadRt37 and WriteRt37 show an error through
 * ctx.ui and return false, while WriteRt37FromList clears ctx.resultFlag and returns false without
 * a message.
 */
#include "units/Rt37Operations.h"

#include "app/DeviceContext.h"

namespace vesk {

// Placeholders until the transfer operations land.
bool ReadRt37(DeviceContext& ctx, size_t, TCteckaRT37&) {
    ctx.ui.showError(QStringLiteral("Tato funkce zatím není k dispozici."));
    return false;
}

bool WriteRt37(DeviceContext& ctx, size_t, int) {
    ctx.ui.showError(QStringLiteral("Tato funkce zatím není k dispozici."));
    return false;
}

bool WriteRt37FromList(DeviceContext& ctx, UnitList&, size_t) {
    ctx.resultFlag = false;
    return false;
}

} // namespace vesk
