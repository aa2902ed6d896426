/*
 * GUI-side choice of the main list's selected unit for a reader window. Each helper shows its
 * message itself and returns nothing, so a caller only has to return.
 */
#include "readers/gui/ReaderWindowUnits.h"

#include "base/Interaction.h"
#include "readers/ReaderUnits.h"
#include "session/DeviceContext.h"
#include "session/gui/UnitWindowHost.h"
#include "widgets/gui/FormRoutines.h"
#include "widgets/gui/GuiInteraction.h"

#include <QWidget>

namespace vesk {

std::optional<size_t> SelectedReaderUnit(UnitWindowHost& host) {
    const std::optional<size_t> index = host.selectedUnit();
    if (!index || *index >= host.context().units.size()) {
        host.interaction().showError(LostSelectionText());
        return std::nullopt;
    }
    return index;
}

std::optional<size_t> CheckedReaderUnit(UnitWindowHost& host, QWidget& window, int type) {
    const std::optional<size_t> index = host.selectedUnit();
    // ReaderUnitCheck supplies the refusal text; closing the window keeps it from storing its page
    // into a unit of the wrong kind.
    if (const std::optional<QString> refused = ReaderUnitCheck(host.context().units, index, type)) {
        host.interaction().showError(*refused);
        window.close();
        return std::nullopt;
    }
    return index;
}

bool RefuseControl(Interaction& ui, QWidget& control, const QString& text) {
    ui.showError(text);
    // Focus moves to the control that holds the bad value so that the user can correct it.
    FocusInvalidControl(control);
    return false;
}

} // namespace vesk
