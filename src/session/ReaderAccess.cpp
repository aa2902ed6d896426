/*
 * Turns the readers' login exchange into a ReaderAccess, keeping the key only with a granted
 * level. The prompt variant repeats the exchange with each newly typed password.
 */
#include "session/ReaderAccess.h"

#include "session/DeviceContext.h"
#include "session/Login.h"

namespace vesk {

namespace {
ReaderAccess accessOf(const ReaderLoginOutcome& outcome) {
    ReaderAccess access;
    if (outcome.level > 0) {
        access.level = outcome.level;
        access.key = outcome.key;
    }
    return access;
}
} // namespace

ReaderAccess LogInReader(DeviceContext& ctx, int unit, const QString& password, bool showErrors) {
    return accessOf(ReaderLoginExchange(ctx, unit, password, showErrors));
}

ReaderAccess LogInReaderWithPrompt(DeviceContext& ctx, int unit, QString& password) {
    for (;;) {
        const ReaderLoginOutcome outcome = ReaderLoginExchange(ctx, unit, password, false);
        // Only a refusal asks again. A grant or silence ends the loop.
        if (outcome.level > 0 || !outcome.refused)
            return accessOf(outcome);
        const std::optional<QString> typed = AskCredentials(ctx, password, false);
        if (!typed)
            return {};
        password = *typed;
    }
}

} // namespace vesk
