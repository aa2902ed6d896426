#pragma once

namespace vesk {

class UnitTypeRegistry;

// The RFID reader's one registration: its settings record, unit-list keys and device operations.
void RegisterRfid(UnitTypeRegistry& registry);

} // namespace vesk
