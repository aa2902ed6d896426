/*
 * Builds the "no answer" question text, wraps retry questions in the stopOnError rule, and
 * provides a guard that switches the device-list timer off for its lifetime.
 */
#include "app/ShellQuestions.h"

#include "app/DeviceContext.h"

namespace vesk {

QString NoAnswerQuestion(int unit, int step) {
    // Unit 3, step 2 gives "Zařízení 3 neodpovídá(2). Opakovat?"; any other step gets a space
    // before the parenthesis.
    const QString gap = step == 2 ? QString() : QStringLiteral(" ");
    return QStringLiteral("Zařízení %1 neodpovídá%2(%3). Opakovat?").arg(unit).arg(gap).arg(step);
}

bool AskRetry(DeviceContext& ctx, const QString& question) {
    if (!ctx.options.stopOnError)
        return false;
    return ctx.ui.ask(question, Buttons::AbortRetry) == Answer::Retry;
}

// Without stopOnError it returns No without asking; any answer other than Yes or Abort is also
// turned into No.
Answer AskRetrySkipAbort(DeviceContext& ctx, const QString& question) {
    if (!ctx.options.stopOnError)
        return Answer::No;
    const Answer a = ctx.ui.ask(question, Buttons::YesNoAbort);
    return a == Answer::Yes || a == Answer::Abort ? a : Answer::No;
}

DeviceListTimerOff::DeviceListTimerOff(DeviceContext& ctx) : ctx_(ctx) {
    ctx_.devices.setTimerEnabled(false);
}

// Turns the timer on unconditionally, whatever its state before the guard.
DeviceListTimerOff::~DeviceListTimerOff() {
    ctx_.devices.setTimerEnabled(true);
}

} // namespace vesk
