#pragma once

#include <QString>

#include <cstddef>

namespace vesk {

class DeviceContext;

// Pieces the search, read and write actions share.

// QueryVersion and the warnings about a controller whose firmware is unknown or too old.
void CheckControllerVersion(DeviceContext& ctx, int unit);
// The controller parts the option boxes ask for (records, cards, configuration), through the
// controller type's registry slots; a part without one is reported as not read. True when every
// part asked for was read.
bool ReadControllerParts(DeviceContext& ctx, size_t index);

// "USB konfigurátor neodpovídá, zkuste to znovu" when the configurator does not take its reset
// and its bus address; the link is purged first.
bool ResetConfiguratorForBus(DeviceContext& ctx, int settleMs);

// What an action shows when the selected adapter cannot carry it.
QString UnsupportedAdapterText();

// Text of a unit type's read or write that is not available in this program yet.
QString NotAvailableText(int unitId, int unitType, bool write);

} // namespace vesk
