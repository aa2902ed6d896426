#pragma once

#include <QString>

#include <cstddef>
#include <optional>

namespace vesk {

class DeviceContext;
class UnitList;

// What the reader windows share about the unit they show.

// "Došlo k neočekávané chybě:MainListBox ztratil vybranou položku" and
// "Došlo k neočekávané chybě:Ztráta pointeru nebo neplatný typ".
QString LostSelectionText();
QString WrongRecordText();

// What "Změnit" must refuse before it takes a reader window: the main list lost its selection, or
// the selected unit is not of `type` with its settings record. The message, or nothing.
std::optional<QString> ReaderUnitCheck(const UnitList& units, std::optional<size_t> selected, int type);

// The start of a window's read of a reader: the configurator is open and the unit at `index` is
// prepared under its list password (the list keeps the one the unit took). The unit's ID, or
// nothing once the user has been told.
std::optional<int> PrepareReaderRead(DeviceContext& ctx, size_t index, int type);

// The end of moving a reader's images: the progress window is hidden and a failure's message
// shown. True when nothing failed.
bool FinishReaderTransfer(DeviceContext& ctx, const std::optional<QString>& failed);

// "Přístup" once the user has confirmed that the jumper joins pins 3 and 4: the unit of `type`
// forgets its code table and password (bus command 46). Messages on failure.
bool ClearReaderAccess(DeviceContext& ctx, size_t index, int type);

} // namespace vesk
