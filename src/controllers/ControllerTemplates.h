#pragma once

#include <cstddef>

namespace vesk {

class UnitList;

// "Vzor" of a controller window: this unit's settings or cards copied into the other units of the
// list, in the program only. A unit of another controller version (or no controller) would take a
// block it does not understand, so it is left alone and counted.
struct TemplateCopy {
    int copied = 0;
    int skipped = 0; // units of another type
};
// The configuration block; each unit keeps its own DevID.
TemplateCopy CopySettingsTemplate(UnitList& units, size_t from);
TemplateCopy CopyCardsTemplate(UnitList& units, size_t from);

} // namespace vesk
