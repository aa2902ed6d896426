#pragma once

#include "unitlist/UnitListFile.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace vesk {

class Interaction;
class UnitList;

// The main window's card-list file: the cards of the controller selected in the list, in its
// type's file format. Without a selected controller, or for a type whose card file is not there,
// the user is told and nothing happens.
FileOutcome SaveControllerCardList(const UnitList& units, std::optional<size_t> selected, const QString& path,
                                   Interaction& ui);
// Replaces the controller's cards by the file's; a file with a card the controller cannot keep
// changes nothing.
FileOutcome LoadControllerCardList(UnitList& units, std::optional<size_t> selected, const QString& path,
                                   Interaction& ui);

} // namespace vesk
