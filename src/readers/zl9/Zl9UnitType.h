#pragma once

namespace vesk {

class UnitTypeRegistry;

// The ZL9's one registration: its settings record, unit-list keys (from Zl9Fields()) and device
// operations.
void RegisterZL9(UnitTypeRegistry& registry);

} // namespace vesk
