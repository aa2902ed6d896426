#pragma once

namespace vesk {

class UnitTypeRegistry;

// The version 1 controller's parts in the registry: configuration, cards and code table.
void RegisterArdelV1(UnitTypeRegistry& registry);

} // namespace vesk
