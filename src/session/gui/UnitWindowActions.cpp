/*
 * Implements the buttons that every bus unit window shares. Each button's work is deferred through
 * host.whenIdle, so the unit list and the code table are only read or changed while no operation
 * runs. The unit is chosen inside that deferred work, not at the click, so its index matches the
 * list at the moment the work runs. Bus work then goes through runOperation, and its done callback
 * returns to the GUI thread.
 */
#include "session/gui/UnitWindowActions.h"

#include "cipher/CodeTableFile.h"
#include "link/Bus.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "session/UnitIdChange.h"
#include "session/gui/UnitWindowHost.h"
#include "widgets/gui/FileDialogs.h"
#include "widgets/gui/GuiInteraction.h"

#include <memory>

namespace vesk {

void CheckSelectedUnit(UnitWindowHost& host, QWidget* window, SelectedUnit select, int type) {
    // host is captured by reference, so it must outlive the queued work.
    host.whenIdle([&host, window, select = std::move(select), type] {
        const std::optional<size_t> index = select();
        if (!index)
            return;
        const int id = host.context().units[*index].id;
        host.runOperation(
            window, [id, type](DeviceContext& ctx) { ctx.bus.CheckUnit(id, type, UnitTypeName(type)); });
    });
}

void ChangeSelectedUnitId(UnitWindowHost& host, QWidget* window, SelectedUnit select,
                          std::function<int()> newId, int type, std::function<void()> moved) {
    host.whenIdle([&host, window, select = std::move(select), newId = std::move(newId), type,
                   moved = std::move(moved)] {
        const std::optional<size_t> index = select();
        if (!index)
            return;
        // newId() is read on the GUI thread before the job is posted, so the link thread never
        // touches the window's controls.
        const int id = newId();
        // A shared flag carries the result from the link-thread job to the GUI-thread callback.
        // Each of the two lambdas holds its own copy of the pointer.
        auto changed = std::make_shared<bool>(false);
        host.runOperation(
            window,
            [index = *index, id, type, changed](DeviceContext& ctx) {
                *changed = ChangeIdByJumper(ctx, index, id, type);
            },
            [changed, moved] {
                if (*changed && moved)
                    moved();
            });
    });
}

void LoadCurrentCodeTable(UnitWindowHost& host, QFileDialog& dialog, const DialogRunner& runner) {
    const std::optional<QString> path = chosenFile(dialog, runner);
    if (!path)
        return;
    // The file is chosen at once, but the table is read only when idle, because currentCodeTable
    // is state that operations use.
    host.whenIdle([&host, path = *path] {
        QString error;
        if (!LoadCodeTableFile(path, host.context().currentCodeTable, &error))
            host.interaction().showError(error);
    });
}

void SaveCurrentCodeTable(UnitWindowHost& host, QFileDialog& dialog, const DialogRunner& runner) {
    const std::optional<QString> path = chosenFile(dialog, runner);
    if (!path)
        return;
    host.whenIdle([&host, path = *path] {
        QString error;
        if (!SaveCodeTableFile(path, host.context().currentCodeTable, &error))
            host.interaction().showError(error);
    });
}

} // namespace vesk
