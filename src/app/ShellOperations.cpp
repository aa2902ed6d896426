/*
 * Each shell operation here only shows one "not available" error through notYet and does no device
 * work. Operations that return bool always return false.
 */
#include "app/ShellOperations.h"

#include "app/DeviceContext.h"

// Placeholders until the search, login and transfer operations land: they say so instead of
// pretending to work.
namespace vesk {

namespace {
// The single message that every operation below shows.
void notYet(DeviceContext& ctx) {
    ctx.ui.showError(QStringLiteral("Tato funkce zatím není k dispozici."));
}
} // namespace

void Search(DeviceContext& ctx) { notYet(ctx); }
bool FastSearch(DeviceContext& ctx, int, int) {
    notYet(ctx);
    return false;
}
void FastSearchAndRead(DeviceContext& ctx) { notYet(ctx); }
void StepSearchAndRead(DeviceContext& ctx) { notYet(ctx); }
void ReadAllUnits(DeviceContext& ctx, bool) { notYet(ctx); }
bool ReadUnit(DeviceContext& ctx, size_t) {
    notYet(ctx);
    return false;
}
void WriteAllUnits(DeviceContext& ctx) { notYet(ctx); }
void EndConfigAllUnits(DeviceContext& ctx) { notYet(ctx); }
bool PrepareUnit(DeviceContext& ctx, int, int, QString&) {
    notYet(ctx);
    return false;
}
bool ChangeArdelId(DeviceContext& ctx, size_t, int) {
    notYet(ctx);
    return false;
}
bool ChangeReaderId(DeviceContext& ctx, size_t, int, int) {
    notYet(ctx);
    return false;
}
// Always false, so a caller that logs in again through GetRights gets no login.
bool GetRights(DeviceContext& ctx, size_t, int) {
    notYet(ctx);
    return false;
}
bool EnterSuperMode(DeviceContext& ctx, size_t) {
    notYet(ctx);
    return false;
}

} // namespace vesk
