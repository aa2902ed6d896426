#pragma once

namespace vesk {

class UnitTypeRegistry;

// Plugs every built unit type into the registry: one line per type in UnitTypeList.cpp.
void RegisterUnitTypes(UnitTypeRegistry& registry);
// The same for the program's registry, once: the window program, veskctl and the test programs
// call it at start, before any link thread runs; calling it again changes nothing.
void RegisterUnitTypes();

} // namespace vesk
