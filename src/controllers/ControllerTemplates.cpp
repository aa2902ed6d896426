/*
 * Copies one controller's configuration or card list into every other unit of the list that has
 * the same controller version, counting the copies and the skipped units.
 */
#include "controllers/ControllerTemplates.h"

#include "unitlist/UnitList.h"
#include "unitlist/UnitTypeRegistry.h"

namespace vesk {

namespace {

// Unregistered types give 0, which copyToOthers treats as not a controller.
int versionOf(int type) {
    const UnitTypeEntry* entry = UnitTypeRegistry::instance().find(type);
    return entry ? entry->controllerVersion : 0;
}

template <class Copy> TemplateCopy copyToOthers(UnitList& units, size_t from, Copy copy) {
    TemplateCopy result;
    if (from >= units.size())
        return result;
    // A source of version 0 makes every other unit count as skipped.
    const int version = versionOf(units[from].type);
    for (size_t i = 0; i < units.size(); ++i) {
        if (i == from)
            continue;
        if (version == 0 || versionOf(units[i].type) != version) {
            ++result.skipped;
            continue;
        }
        copy(units[from], units[i]);
        ++result.copied;
    }
    return result;
}

} // namespace

TemplateCopy CopySettingsTemplate(UnitList& units, size_t from) {
    return copyToOthers(units, from, [](const TSeznamZarizeni& source, TSeznamZarizeni& target) {
        // The target's DevID is saved before the whole block is copied and put back afterwards.
        const int32_t ownId = target.config.DevID;
        target.config = source.config;
        target.config.DevID = ownId;
    });
}

TemplateCopy CopyCardsTemplate(UnitList& units, size_t from) {
    return copyToOthers(units, from, [](const TSeznamZarizeni& source, TSeznamZarizeni& target) {
        target.cards = source.cards;
    });
}

} // namespace vesk
