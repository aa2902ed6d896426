#pragma once

namespace vesk {

class UnitTypeRegistry;

// The RT37 reader's one registration: its settings record, unit-list keys (from Rt37Fields()) and
// device operations.
void RegisterRt37(UnitTypeRegistry& registry);

} // namespace vesk
