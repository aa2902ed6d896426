#pragma once

#include "base/Interaction.h"

#include <QString>

namespace vesk {

class DeviceContext;

// "Zařízení 5 neodpovídá (3). Opakovat?"; step 2 has no blank before the parenthesis.
QString NoAnswerQuestion(int unit, int step);

// A failed step that can be repeated: with "Stop při chybě" checked asks (Abort/Retry) and returns
// true for Retry; unchecked, gives up without asking.
bool AskRetry(DeviceContext& ctx, const QString& question);

// A failed unit in a batch: with "Stop při chybě" checked asks Yes (again) / No (go on) / Abort;
// unchecked, goes on without asking (No).
Answer AskRetrySkipAbort(DeviceContext& ctx, const QString& question);

// Keeps DeviceListTimer off while a multi-unit action runs.
class DeviceListTimerOff {
public:
    explicit DeviceListTimerOff(DeviceContext& ctx);
    ~DeviceListTimerOff();
    DeviceListTimerOff(const DeviceListTimerOff&) = delete;
    DeviceListTimerOff& operator=(const DeviceListTimerOff&) = delete;

private:
    DeviceContext& ctx_;
};

// "USB konfigurátor neodpovídá, zkuste to znovu" when the configurator does not take its reset
// and its bus address; the link is purged first.
bool ResetConfiguratorForBus(DeviceContext& ctx, int settleMs);

// What an action shows when the selected adapter cannot carry it.
QString UnsupportedAdapterText();

// Text of a unit type's read or write that is not available in this program yet.
QString NotAvailableText(int unitId, int unitType, bool write);

} // namespace vesk
