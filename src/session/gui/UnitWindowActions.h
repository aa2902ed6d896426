#pragma once

#include "widgets/gui/DialogRunner.h"

#include <cstddef>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace vesk {

class UnitWindowHost;

// Buttons that every unit window of a bus unit has, once no operation runs. `select` is the
// window's own choice of its unit (it tells the user when there is none).
using SelectedUnit = std::function<std::optional<size_t>()>;

// "Existuje": the unit is asked for its type and version as a unit of `type`.
void CheckSelectedUnit(UnitWindowHost& host, QWidget* window, SelectedUnit select, int type);

// "HW-ID": the unit takes the ID `newId` gives, with the programming jumper set; `moved` runs on
// the GUI thread after the change went through.
void ChangeSelectedUnitId(UnitWindowHost& host, QWidget* window, SelectedUnit select,
                          std::function<int()> newId, int type, std::function<void()> moved);

// "Načíst / Uložit šifrovací tabulku": the program's current code table from or into the file the
// dialog chooses.
void LoadCurrentCodeTable(UnitWindowHost& host, QFileDialog& dialog, const DialogRunner& runner);
void SaveCurrentCodeTable(UnitWindowHost& host, QFileDialog& dialog, const DialogRunner& runner);

} // namespace vesk
