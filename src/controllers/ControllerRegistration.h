#pragma once

namespace vesk {

class UnitTypeRegistry;

// The door controllers' one registration: their unit-list keys (configuration, cards, records).
// Their windows and device parts plug into the same entries as they are built.
void RegisterControllers(UnitTypeRegistry& registry);

} // namespace vesk
