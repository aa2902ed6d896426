#pragma once

namespace vesk {

class UnitTypeRegistry;

// The reader interface's one registration: its settings record, unit-list keys and device
// operations.
void RegisterReaderInterface(UnitTypeRegistry& registry);

} // namespace vesk
