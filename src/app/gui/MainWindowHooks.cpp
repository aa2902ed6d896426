/*
 * Returns a default-constructed MainWindowHooks; no hooks are filled in.
 */
#include "app/gui/MainWindowHooks.h"

namespace vesk {

MainWindowHooks programMainWindowHooks() {
    MainWindowHooks hooks;
    return hooks;
}

} // namespace vesk
