#pragma once

namespace vesk {

class UnitTypeRegistry;

// The PN512 reader's one registration: its settings record, unit-list keys and device operations.
void RegisterPN512(UnitTypeRegistry& registry);

} // namespace vesk
