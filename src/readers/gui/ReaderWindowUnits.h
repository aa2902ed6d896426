#pragma once

#include <QString>

#include <cstddef>
#include <optional>

class QWidget;

namespace vesk {

class Interaction;
class UnitWindowHost;

// Which unit a reader window works on, as every reader window decides it.

// The unit selected in the main list; without one the user is told that the list lost it.
std::optional<size_t> SelectedReaderUnit(UnitWindowHost& host);

// The selected unit when it is of `type` with its settings record ("Změnit" must not store a page
// into another unit); otherwise the user is told and `window` closes.
std::optional<size_t> CheckedReaderUnit(UnitWindowHost& host, QWidget& window, int type);

// A bad value on the page: its message, the focus on its control. Always false, for `return`.
bool RefuseControl(Interaction& ui, QWidget& control, const QString& text);

} // namespace vesk
