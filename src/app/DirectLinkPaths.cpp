#include "app/DirectLinkPaths.h"

#include "app/DeviceContext.h"

// Placeholders until the Ardel 2015 direct link lands: they say so instead of pretending to work.
namespace vesk {

namespace {
void notYet(DeviceContext& ctx) {
    ctx.ui.showError(QStringLiteral("Přímé spojení s Ardel 2015 zatím není k dispozici."));
}
} // namespace

bool GetRightsDirect(DeviceContext& ctx, size_t, int) {
    notYet(ctx);
    return false;
}
bool EnterSuperModeDirect(DeviceContext&, size_t) { return false; }
void StepSearchArdel2015Usb(DeviceContext& ctx) { notYet(ctx); }
void BluetoothSearch(DeviceContext& ctx) { notYet(ctx); }
void EndConfigAllUnitsDirect(DeviceContext& ctx) { notYet(ctx); }
void WriteAllUnitsArdel2015Usb(DeviceContext& ctx) { notYet(ctx); }

} // namespace vesk
