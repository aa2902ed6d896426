#pragma once

#include <cstddef>
#include <functional>
#include <optional>

class QWidget;

namespace vesk {

class DeviceContext;
class GuiInteraction;

// What a unit window needs from the main window: the program state, the unit selected in the
// list, the link thread and the list redraw. The main window implements it.
class UnitWindowHost {
public:
    using DeviceWork = std::function<void(DeviceContext&)>;
    using Done = std::function<void()>;

    virtual ~UnitWindowHost() = default;

    // The program state. Read or change it on the GUI thread only while no operation runs.
    virtual DeviceContext& context() = 0;
    virtual GuiInteraction& interaction() = 0;

    // Index of the unit selected in the main list, if any.
    virtual std::optional<size_t> selectedUnit() const = 0;
    // Redraws the main list; the selection stays on the same line.
    virtual void refreshUnitList() = 0;

    // Device work on the link thread. `window` and the main window are disabled and the adapter
    // list rests while it runs; the main window's option boxes are in context().options. When it
    // ends the progress window is hidden (if the work left it shown), the windows are enabled
    // again and `done` runs on the GUI thread.
    virtual void runOperation(QWidget* window, DeviceWork work, Done done = {}) = 0;
    virtual bool operationRunning() const = 0;
    // A short request of a window that watches a unit (a poll of its pins): on the link thread after
    // what runs there, without disabling any window, so that a poll every few hundred milliseconds
    // does not make the windows flicker; `done` runs on the GUI thread afterwards.
    virtual void runInBackground(DeviceWork work, Done done = {}) = 0;
    // Runs `work` on the GUI thread once no operation runs (at once when none does): for changes
    // of the unit list and other state that operations use.
    virtual void whenIdle(Done work) = 0;

    // The sound chooser shown modally over the sound field `field`, preset with `current`: the
    // chosen number, nothing on Cancel. (The chooser belongs to a layer the unit windows do not
    // see.)
    virtual std::optional<int> chooseSound(QWidget* field, int current) = 0;
};

} // namespace vesk
