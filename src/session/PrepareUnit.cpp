/*
 * Prepares a unit for a reader window. It checks the adapter and the link, shows the progress
 * gauge and resets the configurator. It then confirms the unit reports the expected type and
 * enters configuration mode, asking again for the password while the unit refuses it. Failures
 * after the type query hide the progress and show a message through fail.
 */
#include "session/PrepareUnit.h"
#include "base/Utf8KeepingBytes.h"
#include "link/AdapterKinds.h"
#include "link/UnitTypes.h"
#include "session/DeviceContext.h"
#include "session/Login.h"
#include "session/SessionQuestions.h"

namespace vesk {

namespace {
// What a failed bus operation means for the user.
QString failureText(int result, int unit) {
    // Any other code, such as BusNoAnswer, reads as "does not answer".
    switch (result) {
    case BusNotReady:
        return LinkFailureText();
    case BusShortOnLineD:
        return QStringLiteral("Zkrat na lince D");
    default:
        return QStringLiteral("Zařízení s číslem %1 neodpovídá").arg(unit);
    }
}
} // namespace

bool PrepareUnit(DeviceContext& ctx, int unitId, int expectedType, QString& password) {
    if (!RequireAdapter(ctx.link.adapterKind(), AdapterConfigurator, ctx.ui))
        return false;
    if (!ctx.link.ready()) {
        ctx.ui.showError(LinkFailureText());
        return false;
    }
    Progress& progress = ctx.ui.progress();
    progress.setSecondVisible(false);
    progress.setPosition(Gauge::Main, 0);
    progress.show();
    if (!ResetConfiguratorForBus(ctx, 50))
        return false;

    auto fail = [&](const QString& text) {
        progress.hide();
        ctx.ui.showError(text);
        return false;
    };
    const int type = ctx.bus.QueryUnitType(unitId);
    // A negative type is a bus error code.
    if (type < 0)
        return fail(failureText(type, unitId));
    // The message shows the low 16 bits as four upper-case hex digits, so 0x1A3 reads
    // "DType=01A3".
    if (type != expectedType)
        return fail(QStringLiteral("Zařízení není typ ") + UnitTypeName(expectedType) +
                    QStringLiteral(". DType=") +
                    QStringLiteral("%1").arg(type & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper());

    int r = ctx.bus.EnterConfig(unitId);
    // Unlike EnterConfigWithPrompt, Cancel here fails with the configuration-mode text.
    if (r == BusPasswordNeeded) {
        r = ctx.bus.LoginUnit(unitId, encodeUtf8KeepingBytes(password));
        while (r == BusPasswordNeeded) {
            const std::optional<QString> typed = AskCredentials(ctx, password, false);
            if (!typed)
                return fail(QStringLiteral("Chyba při inicializaci konfiguračního režimu"));
            password = *typed;
            r = ctx.bus.LoginUnit(unitId, encodeUtf8KeepingBytes(password));
        }
    }
    // The unit stayed silent or the link went: not prepared.
    if (r == BusNotReady || r == BusNoAnswer || r == BusShortOnLineD)
        return fail(failureText(r, unitId));
    // Any result other than the three above counts as prepared.
    return true;
}

} // namespace vesk
