#pragma once

#include "base/CodeTable.h"

#include <QString>

#include <optional>

namespace vesk {

class DeviceContext;

// The credentials window used as a password prompt, showing `password` first. OK makes the typed
// password the current one (and the table of a named code-table file the current table, when the
// code-table controls were shown) and returns it; Cancel returns nothing.
std::optional<QString> AskCredentials(DeviceContext& ctx, const QString& password, bool showCodeTable);

// Configuration mode with the password prompt: EnterConfig, and while the unit wants a password,
// LoginUnit with `password`, asking for another one while it is refused. `password` receives what
// the user typed. False after "Chyba při inicializaci konfiguračního režimu" (or the link message).
bool EnterConfigWithPrompt(DeviceContext& ctx, int unit, QString& password);

// The readers' login: short command 3 brings the unit's random number, the password padded with
// random bytes goes back enciphered (command 17), and the unit answers with the level it grants.
// Returns that level (0: refused or no answer); on success the login key is kept in the context
// and in keyOut, and passwordOut receives the password. showErrors: tell the user what failed.
int ReaderLogin(DeviceContext& ctx, int unit, const QString& password, bool showErrors,
                LoginKey* keyOut = nullptr, QString* passwordOut = nullptr);

// The same exchange, telling a refusal (the unit answered: another password may do) from
// silence.
struct ReaderLoginOutcome {
    int level = 0; // 0: not granted
    bool refused = false;
    LoginKey key{};
};
ReaderLoginOutcome ReaderLoginExchange(DeviceContext& ctx, int unit, const QString& password,
                                       bool showErrors);

} // namespace vesk
