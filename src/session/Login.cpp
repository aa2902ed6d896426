/*
 * Prompts for a password and performs the two unit logins: configuration mode and the readers'
 * challenge-response login. AskCredentials is the prompt both use, and it changes the context's
 * current password as soon as OK is pressed. ReaderLoginExchange tells a refusal from silence and
 * keeps the key on success. ReaderLogin reduces that outcome to a level.
 */
#include "session/Login.h"

#include "base/Utf8KeepingBytes.h"
#include "cipher/Cipher.h"
#include "link/AdapterKinds.h"
#include "link/BusWaitHelpers.h"
#include "session/DeviceContext.h"

#include <algorithm>

namespace vesk {

namespace {
const QString kConfigModeFailed = QStringLiteral("Chyba při inicializaci konfiguračního režimu");
} // namespace

std::optional<QString> AskCredentials(DeviceContext& ctx, const QString& password, bool showCodeTable) {
    PasswordRequest request;
    request.password = password;
    request.showCodeTable = showCodeTable;
    const std::optional<PasswordReply> reply = ctx.ui.askPassword(request);
    if (!reply)
        return std::nullopt;
    // The current password changes on OK, before any unit has accepted it.
    ctx.currentPassword = reply->password;
    if (showCodeTable && reply->codeTable)
        ctx.currentCodeTable = *reply->codeTable;
    return reply->password;
}

bool EnterConfigWithPrompt(DeviceContext& ctx, int unit, QString& password) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!ctx.link.ready()) {
        ctx.ui.showError(LinkFailureText());
        return false;
    }
    int r = ctx.bus.EnterConfig(unit);
    // Each pass logs in with the current password and asks again only while the unit still wants
    // one. Cancel breaks out with r still BusPasswordNeeded, which then reports the config-mode
    // error.
    while (r == BusPasswordNeeded) {
        r = ctx.bus.LoginUnit(unit, encodeUtf8KeepingBytes(password));
        if (r != BusPasswordNeeded)
            break;
        const std::optional<QString> typed = AskCredentials(ctx, password, false);
        if (!typed)
            break;
        password = *typed;
    }
    if (r != BusOk) {
        ctx.ui.showError(kConfigModeFailed);
        return false;
    }
    return true;
}

ReaderLoginOutcome ReaderLoginExchange(DeviceContext& ctx, int unit, const QString& password,
                                       bool showErrors) {
    ReaderLoginOutcome outcome;
    // Short command 3 -> [4, 255, unit, N, seq, x, 3, 8 random bytes, ...].
    Reply m;
    // If the send fails, the reply is not awaited at all.
    const bool challenged = ctx.bus.SendShortCommand(unit, bus::shortcmd::kChallenge, 0) &&
                            WaitMessageWhere(ctx.bus, bus::kTypeBlock, unit, 200, m, IsChallenge);
    if (!challenged) {
        if (showErrors) {
            ctx.ui.progress().hide();
            ctx.ui.showError(QStringLiteral("Chyba při inicializaci náhodného čísla"));
        }
        return outcome;
    }
    // The key from the challenge both enciphers the response and is kept on success.
    const LoginKey key = ChallengeOf(m);

    // [4, unit, 255, 24, 0, 17, 5, 16 enciphered bytes, check]
    const auto response = ReaderLoginResponseBlock(ctx.currentCodeTable, key, password);
    // The result of this send is not checked; only the unit's answer below decides.
    ctx.bus.SendBusMessage(MakeKeyMessage(unit, bus::block::kKey, response), frame::kPlain);

    if (!ctx.bus.WaitMessage(bus::kTypeShortCommand, unit, 200, m)) {
        if (showErrors)
            ctx.ui.showError(QStringLiteral("Chyba při pokusu o přístup"));
        return outcome;
    }
    // Byte 5 carries the verdict and byte 6 the level. An answer here sets refused, while silence
    // above leaves it false.
    if (m[5] != bus::login::kGranted) {
        outcome.refused = true;
        if (showErrors)
            ctx.ui.showError(QStringLiteral("Přístup zamítnut"));
        return outcome;
    }
    // The context's login key changes only on a grant.
    ctx.loginKey = key;
    outcome.level = m[6];
    outcome.key = key;
    return outcome;
}

int ReaderLogin(DeviceContext& ctx, int unit, const QString& password, bool showErrors, LoginKey* keyOut,
                QString* passwordOut) {
    const ReaderLoginOutcome outcome = ReaderLoginExchange(ctx, unit, password, showErrors);
    // On failure keyOut and passwordOut stay untouched.
    if (outcome.level == 0)
        return 0;
    if (keyOut)
        *keyOut = outcome.key;
    if (passwordOut)
        *passwordOut = password;
    return outcome.level;
}

} // namespace vesk
