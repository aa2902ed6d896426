/*
 * Lists the unit types that have a window, together with each window's class.
 */
#include "session/gui/UnitWindowRegistry.h"

#include "controllers/ardel1/gui/TArdelForm.h"
#include "link/UnitTypes.h"
#include "readers/pn512/gui/TCteckaPN512Form.h"
#include "readers/readerinterface/gui/TRozhraniCteckyForm.h"
#include "readers/rfid/gui/TCteckaRFIDForm.h"
#include "readers/zl9/gui/TZL9Form.h"
#include "units/rt37/gui/TCteckaRT37Form.h"

namespace vesk {

// The unit types that have a window: one line each.
const std::vector<UnitWindowRegistration>& unitWindowRegistrations() {
    // Built once, on the first call. Its order is the order in which takeScreenshots walks the
    // unit windows.
    static const std::vector<UnitWindowRegistration> windows = {
        unitWindow<TArdelForm>(UnitArdelV1),     unitWindow<TRozhraniCteckyForm>(UnitReaderInterface),
        unitWindow<TCteckaPN512Form>(UnitPN512), unitWindow<TCteckaRT37Form>(UnitRT37),
        unitWindow<TZL9Form>(UnitZL9),           unitWindow<TCteckaRFIDForm>(UnitRfidReader),
    };
    return windows;
}

} // namespace vesk
