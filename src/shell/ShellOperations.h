#pragma once

#include <QString>

#include <cstddef>
#include <span>
#include <vector>

namespace vesk {

class DeviceContext;

// The main window's device actions as plain operations. Each runs on the link thread while the
// windows are disabled, talks to the user through the context's Interaction and shows its own
// progress; the window program and veskctl call the same functions. The batch actions return true
// when every unit they worked on succeeded.

// "Prohledat" (ProhledatBtn): with the configurator the fast search followed by reading,
// otherwise the step-by-step search for the adapter kind.
bool Search(DeviceContext& ctx);
// "Rychle prohledat" over IDs first..last without reading; true when the search completed.
bool FastSearch(DeviceContext& ctx, int first, int last);
// "Rychle prohledat a číst".
bool FastSearchAndRead(DeviceContext& ctx);
// "Postupně prohledat a číst".
bool StepSearchAndRead(DeviceContext& ctx);
// "Přečíst prvky v seznamu"; prepareLink: reset the configurator and check the link first.
bool ReadAllUnits(DeviceContext& ctx, bool prepareLink);
// Read one listed unit into its record (search and read-all loops).
bool ReadUnit(DeviceContext& ctx, size_t index);
// "Zapsat": write every listed unit.
bool WriteAllUnits(DeviceContext& ctx);
// "Konec konfig." (and "Ukončit přístup?" on closing): end configuration mode on all units.
bool EndConfigAllUnits(DeviceContext& ctx);

// What a batch action achieved for each unit it was asked to work on, in the order asked; a unit
// not reached (Stop, Abort, no link) is not done.
struct UnitOutcome {
    size_t index = 0;
    int id = 0;
    bool done = false;
};
bool AllDone(std::span<const UnitOutcome> outcomes);
// "Přečíst prvky v seznamu" for the units at the given list indexes.
std::vector<UnitOutcome> ReadUnits(DeviceContext& ctx, bool prepareLink, std::span<const size_t> indexes);
// "Zapsat" for the units at the given list indexes.
std::vector<UnitOutcome> WriteUnits(DeviceContext& ctx, std::span<const size_t> indexes);


} // namespace vesk
