/*
 * Builds the Czech texts and questions that device operations show, and resets the USB
 * configurator before bus work. The two question helpers read ctx.options.stopOnError first, so
 * when that option is unchecked they answer for the user and show no dialog. DeviceListTimerOff is
 * a scope guard: its constructor turns the device list's timer off and its destructor turns it
 * back on.
 */
#include "session/SessionQuestions.h"

#include "session/DeviceContext.h"
#include "link/UnitTypes.h"

namespace vesk {

QString NoAnswerQuestion(int unit, int step) {
    // Step 3 gives "neodpovídá (3)", while step 2 gives "neodpovídá(2)".
    const QString gap = step == 2 ? QString() : QStringLiteral(" ");
    return QStringLiteral("Zařízení %1 neodpovídá%2(%3). Opakovat?").arg(unit).arg(gap).arg(step);
}

bool AskRetry(DeviceContext& ctx, const QString& question) {
    if (!ctx.options.stopOnError)
        return false;
    return ctx.ui.ask(question, Buttons::AbortRetry) == Answer::Retry;
}

Answer AskRetrySkipAbort(DeviceContext& ctx, const QString& question) {
    if (!ctx.options.stopOnError)
        return Answer::No;
    const Answer a = ctx.ui.ask(question, Buttons::YesNoAbort);
    // Any other answer becomes No, so callers only ever handle Yes, No and Abort.
    return a == Answer::Yes || a == Answer::Abort ? a : Answer::No;
}

DeviceListTimerOff::DeviceListTimerOff(DeviceContext& ctx) : ctx_(ctx) {
    ctx_.devices.setTimerEnabled(false);
}

DeviceListTimerOff::~DeviceListTimerOff() {
    ctx_.devices.setTimerEnabled(true);
}

QString NotAvailableText(int unitId, int unitType, bool write) {
    return QStringLiteral("Zařízení %1 (%2): %3 tohoto typu zatím není k dispozici, %4")
        .arg(unitId)
        .arg(UnitTypeName(unitType), write ? QStringLiteral("zápis") : QStringLiteral("čtení"),
             write ? QStringLiteral("zařízení nebylo zapsáno.") : QStringLiteral("data nebyla načtena."));
}

QString UnsupportedAdapterText() {
    return QStringLiteral("Vybraný hardware není podporován pro tuto akci.\r\nVyberte správný hardware.");
}

bool ResetConfiguratorForBus(DeviceContext& ctx, int settleMs) {
    ctx.link.purge();
    const bool reset = ctx.bus.ResetConfigurator(Bus::kResetAttempts);
    if (reset)
        ctx.clock.sleepMs(settleMs);
    // Because of the short-circuit, the address is set only after a reset that succeeded and its
    // settle wait. The progress window is hidden before the error box appears.
    if (!reset || !ctx.bus.SetConfiguratorId(bus::kPcAddress)) {
        ctx.ui.progress().hide();
        ctx.ui.showError(QStringLiteral("USB konfigurátor neodpovídá, zkuste to znovu"));
        return false;
    }
    return true;
}

} // namespace vesk
